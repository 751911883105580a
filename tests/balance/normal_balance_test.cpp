// The standard course rewards sound play: from the shipped seed file and the
// next few program starts, a passive company lives to the end, a steady one
// ends with more of the market and more profit, and a reckless one goes under.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/balance/course_outcome.h"

namespace {
SeedFile ShippedSeedFile() {
  SeedFile seeds{0, 0};
  std::ifstream in(std::string(VELMORA_DATA_DIR) + "/rnd.rnd", std::ios::binary);
  in.read(reinterpret_cast<char*>(&seeds), sizeof seeds);
  return seeds;
}
}  // namespace

TEST(NormalBalance, SteadyBeatsPassiveAndRecklessFails) {
  std::vector<SeedFile> seedFiles = {ShippedSeedFile()};
  ASSERT_GT(seedFiles[0].seedCounter, 0);
  for (int run = 1; run <= 8; ++run) seedFiles.push_back(SeedFileOfRun(run));

  for (const SeedFile& seeds : seedFiles) {
    auto play = [&](Strategy s) {
      return PlayWholeCourse(VELMORA_DATA_DIR, "NORMAL.ENV", seeds, s);
    };
    const CourseOutcome passive = play(Strategy::Passive), steady = play(Strategy::Steady),
                        reckless = play(Strategy::Reckless);
    const std::string where =
        "seed file " + std::to_string(seeds.seedCounter) + "/" + std::to_string(seeds.discardCount);
    EXPECT_FALSE(passive.bankrupt) << where << ", after month " << passive.lastMonth;
    EXPECT_FALSE(steady.bankrupt) << where << ", after month " << steady.lastMonth;
    EXPECT_GT(steady.finalShare, passive.finalShare) << where;
    EXPECT_GT(steady.cumProfit, passive.cumProfit) << where;
    EXPECT_TRUE(reckless.bankrupt) << where;
  }
}

namespace {
std::unique_ptr<CourseSource> SourceOf(const std::string& env) {
  const std::string data = VELMORA_DATA_DIR;
  return LoadCourseSource(data + "/" + env, data + "/kvdata.rnd");
}
}  // namespace

// Courses on several threads, each a game of its own, come out exactly as one
// after the other.
TEST(NormalBalance, ThreadsChangeNoOutcome) {
  std::vector<std::unique_ptr<CourseSource>> sources;
  std::vector<CourseJob> jobs;
  for (const char* env : {"NORMAL.ENV", "KRIZIS.ENV", "ROST.ENV"}) {
    sources.push_back(SourceOf(env));
    for (int run = 0; run < 4; ++run)
      for (Strategy s : {Strategy::Passive, Strategy::Steady, Strategy::Reckless})
        jobs.push_back({sources.back().get(), SeedFileOfRun(run), s});
  }
  const std::vector<CourseOutcome> alone = PlayCourses(jobs, 1);
  const std::vector<CourseOutcome> together = PlayCourses(jobs, 6);
  ASSERT_EQ(alone.size(), jobs.size());
  ASSERT_EQ(together.size(), jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE("job " + std::to_string(i));
    EXPECT_TRUE(alone[i].readable);
    EXPECT_EQ(together[i].bankrupt, alone[i].bankrupt);
    EXPECT_EQ(together[i].lastMonth, alone[i].lastMonth);
    EXPECT_EQ(together[i].finalShare, alone[i].finalShare);
    EXPECT_EQ(together[i].cumProfit, alone[i].cumProfit);
  }
}

// A course from the environment and tables read once into memory ends in the
// very record a course started from the files ends in.
TEST(NormalBalance, CoursesFromMemoryEqualCoursesFromTheFiles) {
  const std::string data = VELMORA_DATA_DIR;
  for (const char* env : {"NORMAL.ENV", "KRIZIS.ENV", "ROST.ENV"}) {
    const auto source = SourceOf(env);
    ASSERT_TRUE(source->ok()) << env;
    for (int run : {0, 7, 4321})
      for (Strategy s : {Strategy::Passive, Strategy::Steady, Strategy::Reckless}) {
        SCOPED_TRACE(std::string(env) + " run " + std::to_string(run) + " " + StrategyName(s));
        auto fromFiles = std::make_unique<Game>(), fromMemory = std::make_unique<Game>();
        SeedFile seeds = SeedFileOfRun(run), same = seeds;
        AdvanceCounters(fromFiles->random, seeds);
        AdvanceCounters(fromMemory->random, same);
        ASSERT_TRUE(MakeNewGame(*fromFiles, data + "/" + env, data + "/kvdata.rnd").ok());
        MakeNewGame(*fromMemory, *source);
        StartCourse(*fromFiles);
        StartCourse(*fromMemory);
        PlayToEnd(*fromFiles, s);
        PlayToEnd(*fromMemory, s);
        EXPECT_EQ(std::memcmp(&fromFiles->record, &fromMemory->record, sizeof(GameRecord)), 0);
        EXPECT_EQ(fromFiles->random.State(), fromMemory->random.State());
      }
  }
}

TEST(NormalBalance, UnreadableFilesAreReported) {
  const CourseOutcome out =
      PlayWholeCourse(VELMORA_DATA_DIR, "MISSING.ENV", SeedFileOfRun(0), Strategy::Passive);
  EXPECT_FALSE(out.readable);
  const auto noTables = LoadCourseSource(std::string(VELMORA_DATA_DIR) + "/NORMAL.ENV",
                                         std::string(VELMORA_DATA_DIR) + "/MISSING.rnd");
  EXPECT_FALSE(PlayWholeCourse(*noTables, SeedFileOfRun(0), Strategy::Passive).readable);
}
