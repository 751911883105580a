#include "tools/balance/course_outcome.h"

#include <cstring>
#include <filesystem>

#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "platform/files.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "sim/series.h"

namespace fs = std::filesystem;

SeedFile SeedFileOfRun(int run) {
  return SeedFile{static_cast<int16_t>(run % 20000 + 1), static_cast<int16_t>(run % 200 + 1)};
}

CourseOutcome PlayWholeCourse(const std::string& dataDir, const std::string& envName,
                              const std::string& workDir, SeedFile seeds, Strategy strategy) {
  const fs::path here = fs::current_path();
  std::memset(&g_game, 0, sizeof g_game);
  platform::ReplaceFile((fs::path(workDir) / "rnd.rnd").string(), &seeds, sizeof seeds);
  fs::current_path(workDir);
  AdvanceSeeds();
  fs::current_path(dataDir);
  ReadEnvironment(envName, g_game);
  GenerateNewGame();
  fs::current_path(here);
  ResetSimRunState();
  StartWorkingValues();
  RunWarmUp();

  CourseStatus status = CourseStatusNow();
  while (status == CourseStatus::Running) {
    DecideMonth(strategy);
    AdvanceMonth();
    status = CourseStatusNow();
  }
  CourseOutcome out;
  out.bankrupt = status == CourseStatus::Bankrupt;
  out.lastMonth = g_game.monthCounter - 1;
  out.finalShare = Hist(series::marketShareHistory, out.lastMonth) / 100.0;
  out.cumProfit = g_game.playerRecord.cumProfit[0];
  return out;
}
