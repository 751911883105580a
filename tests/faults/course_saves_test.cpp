// Every game a real course can save is one the load check accepts as it
// stands: the checks refuse or repair only what no course produces.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "data/rnd.h"
#include "data/validate.h"
#include "sim/autoplay.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

using CourseSaves = ScreenTest;

TEST_F(CourseSaves, EveryMonthOfEveryCoursePassesTheLoadCheck) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(VELMORA_DATA_DIR)) {
    if (entry.path().extension() != ".ENV") continue;
    for (Strategy strategy : {Strategy::Passive, Strategy::Steady, Strategy::Reckless}) {
      std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
      const fs::path here = fs::current_path();
      fs::current_path(VELMORA_DATA_DIR);
      CurrentGame().random.Draw(0, 99);
      ASSERT_TRUE(ReadEnvironment(entry.path().filename().string(), CurrentGame().record).ok());
      GenerateNewGame(CurrentGame().record, CurrentGame().random);
      fs::current_path(here);
      CurrentGame().run = SimRunState{};
      StartWorkingValues(CurrentGame());
      RunWarmUp(CurrentGame());
      CurrentGame().record.playerIndex = 5;
      CurrentGame().record.playerRecord.savedFlag = 'N';  // as the roster menu leaves it
      while (CourseStatusNow(CurrentGame()) == CourseStatus::Running) {
        static GameRecord saved;
        std::memcpy(&saved, &CurrentGame().record, sizeof saved);
        const Validation v = ValidateGame(saved, 5);
        ASSERT_EQ(v.verdict, Validation::Verdict::Fine)
            << entry.path().filename() << " month " << CurrentGame().record.monthCounter << ": "
            << v.reason;
        ++checked;
        DecideMonth(CurrentGame(), strategy);
        AdvanceMonth(CurrentGame());
      }
    }
  }
  EXPECT_GT(checked, 100);  // the bundled courses were played
}

}  // namespace
