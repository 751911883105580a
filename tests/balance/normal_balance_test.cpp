// The standard course rewards sound play: from the shipped seed file and the
// next few program starts, a passive company lives to the end, a steady one
// ends with more of the market and more profit, and a reckless one goes under.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/screen_fixture.h"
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
  platform::Headless headless;
  platform::Install(&headless);
  testkit::TempDir work;
  std::vector<SeedFile> seedFiles = {ShippedSeedFile()};
  ASSERT_GT(seedFiles[0].seedCounter, 0);
  for (int run = 1; run <= 8; ++run) seedFiles.push_back(SeedFileOfRun(run));

  for (const SeedFile& seeds : seedFiles) {
    auto play = [&](Strategy s) {
      return PlayWholeCourse(VELMORA_DATA_DIR, "NORMAL.ENV", work.path(), seeds, s);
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
