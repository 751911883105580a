/*
 * Plays courses from a source, a seed file and a strategy to their end and reads the figures off
 * the final record. A course is seeded, set up and started in that order, then decided and
 * advanced month by month until its status is no longer Running. A batch shares only the const
 * sources, an atomic job index and a result vector with one slot per job, so its threads need no
 * lock.
 */
#include "tools/balance/course_outcome.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "data/game_record.h"
#include "sim/month.h"
#include "sim/series.h"

namespace fs = std::filesystem;

// Run 0 gives 1/1, run 200 gives 201/1, and run 20000 is back at 1/1.
SeedFile SeedFileOfRun(int run) {
  return SeedFile{static_cast<int16_t>(run % 20000 + 1), static_cast<int16_t>(run % 200 + 1)};
}

CourseOutcome PlayToEnd(Game& game, Strategy strategy) {
  CourseStatus status = CourseStatusNow(game);
  while (status == CourseStatus::Running) {
    DecideMonth(game, strategy);
    AdvanceMonth(game);
    status = CourseStatusNow(game);
  }
  const GameRecord& g = game.record;
  CourseOutcome out;
  out.bankrupt = status == CourseStatus::Bankrupt;
  out.lastMonth = g.monthCounter - 1;
  out.finalShare = Hist(g, series::marketShareHistory, out.lastMonth) / 100.0;
  out.cumProfit = g.playerRecord.cumProfit[0];
  return out;
}

CourseOutcome PlayWholeCourse(const CourseSource& source, SeedFile seeds, Strategy strategy) {
  if (!source.ok()) return CourseOutcome{.readable = false};
  auto game = std::make_unique<Game>();
  AdvanceCounters(game->random, seeds);
  MakeNewGame(*game, source);
  StartCourse(*game);
  return PlayToEnd(*game, strategy);
}

CourseOutcome PlayWholeCourse(const std::string& dataDir, const std::string& envName,
                              SeedFile seeds, Strategy strategy) {
  const fs::path data(dataDir);
  const auto source = LoadCourseSource((data / envName).string(), (data / "kvdata.rnd").string());
  return PlayWholeCourse(*source, seeds, strategy);
}

std::vector<CourseOutcome> PlayCourses(const std::vector<CourseJob>& jobs, int threads) {
  std::vector<CourseOutcome> outcomes(jobs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++)
      outcomes[i] = PlayWholeCourse(*jobs[i].source, jobs[i].seeds, jobs[i].strategy);
  };
  // Three jobs on eight threads make a count of 3: two new threads and the caller, which works
  // too. Without jobs the caller alone finds nothing to do.
  const size_t count = std::clamp<size_t>(static_cast<size_t>(std::max(threads, 1)), 1,
                                          std::max<size_t>(jobs.size(), 1));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return outcomes;
}
