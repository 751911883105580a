// Whole courses on every bundled environment with every automatic player:
// what must hold after every month, and that the same files give the same game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "data/rnd.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "sim/autoplay.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "sim/series.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {
// The extension is matched with its case, and directory order is unspecified, so callers cannot
// count on a certain environment coming first. They also check that the list is not empty, since a
// loop over nothing would pass.
std::vector<std::string> BundledEnvironments() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VELMORA_DATA_DIR))
    if (entry.path().extension() == ".ENV") names.push_back(entry.path().filename().string());
  return names;
}

// A new game as the roster menu and the session start make it, with a fixed seed.
void NewCourse(const std::string& env, int seed) {
  // Clears what the previous course left, including bytes that neither the environment nor the
  // generation sets; the byte comparison of two runs depends on it.
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  fs::path here = fs::current_path();
  // The environment is named without a folder, so it is read from the data folder; the old working
  // folder is put back after generation.
  fs::current_path(VELMORA_DATA_DIR);
  // The seed has to be set before generation, which draws from this same stream.
  CurrentGame().random.Draw(0, seed);
  ASSERT_TRUE(ReadEnvironment(env, CurrentGame().record).ok()) << env;
  GenerateNewGame(CurrentGame().record, CurrentGame().random);
  fs::current_path(here);
  CurrentGame().run = SimRunState{};
  StartWorkingValues(CurrentGame());
  // Months count from 1, and the checks look up the month before the counter.
  if (CurrentGame().record.monthCounter == 0) CurrentGame().record.monthCounter = 1;
}

// Every double of the record: the regions that hold only doubles, then the
// doubles of the mixed regions by name.
std::vector<double> AllDoubles() {
  // Works on the record's raw layout: each range starts at a field of doubles and stops at the
  // offset of the first field after them. A field of another type placed inside a range would be
  // read as part of a double, so these bounds have to follow changes to GameRecord.
  std::vector<double> out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&CurrentGame().record);
  auto range = [&](size_t from, size_t to) {
    for (size_t at = from; at + 8 <= to; at += 8) {
      double d;
      // Copying the bytes avoids reading a double through a pointer that may not be aligned for
      // it.
      std::memcpy(&d, bytes + at, 8);
      out.push_back(d);
    }
  };
  range(offsetof(GameRecord, newPlantCost), offsetof(GameRecord, monthSeries));
  range(offsetof(GameRecord, techBudget), offsetof(GameRecord, reserved1BDE));
  range(offsetof(GameRecord, advertisingTerm), offsetof(GameRecord, reserved1C3E));
  range(offsetof(GameRecord, overtimePay), offsetof(GameRecord, overtimeFlag));
  range(offsetof(GameRecord, researchBoost), offsetof(GameRecord, plantsOpenInt));
  range(offsetof(GameRecord, recentPriceTerms), offsetof(GameRecord, recentAdvertisingReady));
  range(offsetof(GameRecord, recentAdvertising), offsetof(GameRecord, reserved1D48));
  range(offsetof(GameRecord, breakthrough), offsetof(GameRecord, reserved1E9C));
  range(offsetof(GameRecord, playerRecord) + offsetof(PlayerRecord, cumRevenue),
        offsetof(GameRecord, orderHistory));
  for (int i = 0; i < 45; ++i) out.push_back(CurrentGame().record.trends[i]);
  return out;
}

// A money series holds the month's figure in thousands, not wrapped.
void ExpectThousands(int s, int m, double dollars, const std::string& where) {
  // The fraction is cut towards zero: 12,345,678 dollars must be stored as 12345, and -1,999 as
  // -1. The series are 16 bits wide, so 40,000,000 dollars, which needs 40000, would fail here
  // instead of passing as a wrapped negative number.
  EXPECT_EQ(static_cast<double>(Hist(CurrentGame().record, s, m)), std::trunc(dollars / 1000))
      << where << " series " << s;
}

// Called right after AdvanceMonth, when the counter already points at the next month; the figures
// in the record then belong to month m, one before it. The checks do not stop the course, so
// `where` has to name the environment, strategy, seed and month.
void ExpectSound(const std::string& where) {
  const GameRecord& g = CurrentGame().record;
  const int m = g.monthCounter - 1;
  for (int i = 0; i < 7; ++i) EXPECT_GE(g.stock[i], 0) << where << " item " << i;
  for (double d : AllDoubles()) {
    EXPECT_TRUE(std::isfinite(d)) << where;
    // One bad value tends to spread through the figures, so the first is reported and the rest are
    // skipped.
    if (!std::isfinite(d)) break;
  }
  ExpectThousands(series::revenueHistory, m, g.revenue, where);
  ExpectThousands(series::profitHistory, m, g.netProfit, where);
  ExpectThousands(series::receivablesHistory, m, g.receivables, where);
  ExpectThousands(series::payablesHistory, m, g.payables, where);
  ExpectThousands(series::advertisingHistory, m, g.advertisingExpense, where);
  ExpectThousands(series::rdSpendHistory, m, g.rdSpend, where);
  ExpectThousands(series::directCostHistory, m, g.directCost, where);
  ExpectThousands(series::scrapHistory, m, g.scrapCost, where);
  ExpectThousands(series::inventoryValueHistory, m, g.inventoryValue, where);
  ExpectThousands(series::retainedEarningsHistory, m, g.retainedEarnings, where);
  ExpectThousands(series::loansHistory, m, g.bookLoans, where);
  ExpectThousands(series::interestHistory, m, g.interestAndFees, where);
  EXPECT_GE(Hist(g, series::unitsSoldHistory, m), 0) << where;
  // Revenue has to be the stored price times the stored units, for example 495 * 3000 = 1,485,000.
  // Converting the price first makes the product a double, so it cannot overflow an integer.
  EXPECT_DOUBLE_EQ(g.revenue,
                   double(Hist(g, series::priceHistory, m)) * Hist(g, series::unitsSoldHistory, m))
      << where;
  EXPECT_GE(Hist(g, series::marketShareHistory, m), 0) << where;
  EXPECT_LE(Hist(g, series::marketShareHistory, m), 5000) << where;  // at most half the market
  for (int s : {series::marketDemandHistory, series::competitorPriceHistory})
    EXPECT_GT(Hist(g, s, m), 0) << where << " series " << s;
}

// Plays a course to its end; returns the final status.
CourseStatus PlayCourse(Strategy strategy, const std::string& where) {
  // The warm-up months are played without decisions, as they precede the player's first turn, but
  // are checked like the others.
  while (CurrentGame().record.monthCounter < CurrentGame().record.startMonth) {
    AdvanceMonth(CurrentGame());
    ExpectSound(where + " warm-up month " + std::to_string(CurrentGame().record.monthCounter - 1));
  }
  // Asked before the first decision too, because the course may already be over after the warm-up;
  // the loop then plays nothing.
  CourseStatus status = CourseStatusNow(CurrentGame());
  while (status == CourseStatus::Running) {
    // Decisions come before the advance because they apply to the month about to be played.
    DecideMonth(CurrentGame(), strategy);
    AdvanceMonth(CurrentGame());
    ExpectSound(where + " month " + std::to_string(CurrentGame().record.monthCounter - 1));
    status = CourseStatusNow(CurrentGame());
  }
  return status;
}

class Courses : public ::testing::Test {
 protected:
  // The platform is installed by pointer, so it is a member of the fixture and lives as long as
  // the test that uses it.
  void SetUp() override { platform::Install(&headless); }
  platform::Headless headless;
};
}  // namespace

TEST_F(Courses, EveryMonthStaysSound) {
  const std::vector<std::string> environments = BundledEnvironments();
  ASSERT_FALSE(environments.empty());
  // Three strategies and two seeds make six courses for each environment, each started afresh by
  // NewCourse.
  for (const std::string& env : environments)
    for (Strategy strategy : {Strategy::Passive, Strategy::Steady, Strategy::Reckless})
      for (int seed : {11, 4242}) {
        NewCourse(env, seed);
        const std::string where =
            env + " " + StrategyName(strategy) + " seed " + std::to_string(seed);
        PlayCourse(strategy, where);
        // The counter has to pass the start month, which shows that at least one month was played
        // with decisions. The unary plus hands the macro a copy instead of a reference into the
        // record.
        EXPECT_GT(+CurrentGame().record.monthCounter, +CurrentGame().record.startMonth) << where;
      }
}

TEST_F(Courses, SameFilesSameRecord) {
  const std::vector<std::string> environments = BundledEnvironments();
  ASSERT_FALSE(environments.empty());
  std::vector<unsigned char> first(sizeof(GameRecord));
  for (int run = 0; run < 2; ++run) {
    NewCourse(environments.front(), 777);
    PlayCourse(Strategy::Steady, "determinism");
    // The first run is kept as raw bytes and the second compared with it, so a difference in any
    // field counts, even one that no other check reads.
    if (run == 0)
      std::memcpy(first.data(), &CurrentGame().record, sizeof CurrentGame().record);
    else
      EXPECT_EQ(std::memcmp(first.data(), &CurrentGame().record, sizeof CurrentGame().record), 0);
  }
}

TEST(Batch, SameSeedFileSameGameAndTheSeedMovesOn) {
  const fs::path tool = fs::path(VELMORA_BINARY_DIR) / "tools/velmora-batch/velmora-batch";
  // The process number keeps test runs that go on at the same time out of each other's folders.
  const fs::path work =
      fs::temp_directory_path() / ("velmora-batch-test-" + std::to_string(::getpid()));
  std::vector<std::string> images;
  // Each run gets its own folder with a fresh copy of the seed file, because the tool changes that
  // file; a second run on the changed copy would start from another seed.
  for (int run = 0; run < 2; ++run) {
    fs::path dir = work / std::to_string(run);
    fs::create_directories(dir);
    for (const char* name : {"rnd.rnd", "kvdata.rnd"})
      fs::copy_file(fs::path(VELMORA_DATA_DIR) / name, dir / name,
                    fs::copy_options::overwrite_existing);
    std::string command = tool.string() + " --dir " + dir.string() + " --env " +
                          (fs::path(VELMORA_DATA_DIR) / "NORMAL.ENV").string() +
                          " --strategy steady --months 6 --out " + (dir / "out.rec").string() +
                          " --csv " + (dir / "series.csv").string() + " > " +
                          (dir / "log.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    images.push_back(testkit::ReadFile(dir / "out.rec"));
    const std::string now = testkit::ReadFile(dir / "rnd.rnd"),
                      was = testkit::ReadFile(VELMORA_DATA_DIR "/rnd.rnd");
    EXPECT_NE(now, was);  // the seed file moved on as at a game's start
  }
  EXPECT_EQ(images[0].size(), sizeof(GameRecord));
  // The two runs differ only in their folders, so equal images show that the path has no influence
  // on the game.
  EXPECT_EQ(images[0], images[1]);
  fs::remove_all(work);
}
