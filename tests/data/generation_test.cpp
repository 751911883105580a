/*
 * Checks how a new game's 72 months of history are generated from kvdata.rnd, from the copying of
 * one table window up to a complete generation. The tests put a table file in the scratch folder,
 * call Draw(0, seed) on the game's random source, run generation over the shared CurrentGame()
 * record and read the series back out of it. DataTest zeroes that record once before a test, so a
 * loop over seeds that needs a clean record has to clear it again. The last tests cover an
 * all-zero table file and no table file.
 */
#include "data/generation.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/record_file.h"
#include "data/rnd.h"
#include "data/series.h"
#include "sim/game.h"
#include "tests/data/data_fixture.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr int kTables = 28, kTableLength = 144;

// A table file whose record r holds the value r, so every series shows where
// its values came from.
std::string NumberedTables() {
  // Records are raw two-byte integers, and 28 * 144 = 4032 fits one. Table t starts at (t - 1) *
  // 144 + 1, so table 3 holds 289 to 432.
  std::string s;
  for (int r = 1; r <= kTables * kTableLength; ++r) {
    const auto v = static_cast<int16_t>(r);
    s.append(reinterpret_cast<const char*>(&v), 2);
  }
  return s;
}

using testkit::ReadFile;

class GenerationTest : public DataTest {
 protected:
  int16_t S(int s, int m) const { return CurrentGame().record.monthSeries[s][m]; }

  // The few environment values that generation reads.
  void SmallEnvironment() {
    GameRecord& g = CurrentGame().record;
    const double divisors[8] = {4, 4, 4, 4, 12, 12, 12, 4};
    for (int i = 0; i < 8; ++i) g.influenceDivisors[i] = divisors[i];
    // Pairs of upper and lower bound: 900 and 300 for inflation, 1400 and 600 for the prime rate,
    // 1500 and 900 for wages, then the competitor's price multipliers 1.3 and 0.9.
    const double bands[8] = {900, 300, 1400, 600, 1500, 900, 1.3, 0.9};
    for (int i = 0; i < 8; ++i) g.seriesBands[i] = bands[i];
    g.materialLabourRatio = 1.5;
    g.demandTrend = 3;
    g.plantsOpen = 2;
    g.plantsClosed = 1;
    g.newPlantCost = 2000000;
    g.genFixedCosts = 150000;
    g.envParams[envParam::genRevenueTarget] = 1000000;
    g.monthSeries[series::priceHistory][1] = 400;
    g.monthSeries[series::marketShareHistory][1] = 2500;
    g.monthCounter = 9;
  }
};

TEST_F(GenerationTest, TableWindowRunsBackwardFrom72ToTheFirstRecord) {
  dir.Write("kvdata.rnd", NumberedTables());
  int16_t value = 0;
  RecordFiles tables;
  tables.Open(1, &value, 2, "kvdata.rnd");
  // From record 72 of table 3 with step -1, month 1 gets 360 and month 72 gets 289, the table's
  // first value.
  CopyTableWindow(CurrentGame().record, tables, series::gnpHistory, 3, -1, 72, value);
  tables.Close(1);
  for (int m = 1; m <= 72; ++m) EXPECT_EQ(S(series::gnpHistory, m), 2 * 144 + 73 - m) << m;
}

TEST_F(GenerationTest, EverySeriesIsAWindowOfOneOfItsTwoTables) {
  dir.Write("kvdata.rnd", NumberedTables());
  for (int seed : {1, 2, 3, 500, 19999}) {
    CurrentGame().random.Draw(0, seed);
    PickRandomSeries(CurrentGame().record, CurrentGame().random);
    for (int j = 0; j < 14; ++j) {
      // The 14 series are 0 to 9 and 34 to 37; series 34 (j = 10) may draw on tables 21 and 22.
      const int s = j <= 9 ? j : j + 24;
      const int first = S(s, 1), d = S(s, 2) - S(s, 1);
      ASSERT_TRUE(d == 1 || d == -1) << s;
      const int table = (first - 1) / kTableLength + 1;
      EXPECT_TRUE(table == 2 * j + 1 || table == 2 * j + 2) << s;
      for (int m = 1; m <= 72; ++m) {
        EXPECT_EQ(S(s, m), first + d * (m - 1)) << s << " " << m;
        // A window that ran over its table's end would pass the check above, as the numbers go on,
        // but show up here as a neighbouring table.
        EXPECT_EQ((S(s, m) - 1) / kTableLength + 1, table) << s << " " << m;
      }
    }
  }
  EXPECT_EQ(hl.diagnostics(), "");
}

TEST_F(GenerationTest, GeneratedGameMeetsTheEnvironment) {
  const std::string shipped = std::string(VELMORA_DATA_DIR) + "/kvdata.rnd";
  dir.Write("kvdata.rnd", ReadFile(shipped));
  for (int seed : {1, 77, 4242, 20000}) {
    std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
    SmallEnvironment();
    CurrentGame().random.Draw(0, seed);
    int dots = 0;
    GenerateNewGame(CurrentGame().record, CurrentGame().random, "kvdata.rnd", [&dots] { ++dots; });
    const GameRecord& g = CurrentGame().record;
    EXPECT_EQ(Value(g.monthCounter), 0);
    EXPECT_EQ(dots, 12);  // the new-game screen's row of dots

    for (int s = 0; s < series::kCount; ++s) {
      const bool aroundZero = s == series::profitHistory || s == series::cashFlowHistory ||
                              s == series::retainedEarningsHistory;
      EXPECT_EQ(S(s, 0), aroundZero ? 0 : 1) << s;
    }

    // Inflation, prime rate and wages inside their bands.
    const int banded[3][2] = {
        {series::inflationHistory, 0}, {series::primeRateHistory, 2}, {series::wageRateHistory, 4}};
    for (const auto& b : banded)
      for (int m = 1; m <= 72; ++m) {
        EXPECT_LE(S(b[0], m), g.seriesBands[b[1]] + 1) << b[0] << " " << m;
        EXPECT_GE(S(b[0], m), g.seriesBands[b[1] + 1] - 1) << b[0] << " " << m;
      }

    // Starting price x demand x share meets the revenue target within one unit.
    const double price = S(series::priceHistory, 1), share = S(series::marketShareHistory, 1);
    const double revenue = price * S(series::marketDemandHistory, 1) * share / 10000;
    // Demand is whole units, cut downward: at price 400 and share 2500 a unit brings 400 * 2500 /
    // 10000 = 100, so revenue lies above the target less 100 and not over it.
    EXPECT_LE(revenue, g.genRevenueTarget());
    EXPECT_GT(revenue, g.genRevenueTarget() - price * share / 10000 - 1e-6);

    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(Value(g.capacityPerPlant[i]), 50);
      EXPECT_EQ(std::fmod(g.capacityPerPlant[i], 50), 0);
    }
    // Two open plants and one closed, at 2000000 each.
    EXPECT_EQ(Value(g.bookFixedAssets), 3 * 2000000.0);

    // The competitor's price stays between its multipliers of month 1.
    const int first = S(series::competitorPriceHistory, 1);
    for (int m = 2; m <= 72; ++m) {
      EXPECT_GE(S(series::competitorPriceHistory, m), std::trunc(first * 0.9)) << m;
      EXPECT_LE(S(series::competitorPriceHistory, m), first * 1.3) << m;
    }
    for (int i = 1; i <= 4; ++i) {
      const int lead = Hist(CurrentGame().record, LeadTimeSeries(i), 1);
      // Entries 3 to 6 follow the first month's lead time but hold at least 2: a lead of 1 gives
      // 2, a lead of 5 gives 5.
      EXPECT_EQ(Value(g.reserveMonths[2 + i]), lead > 1 ? lead : 2.0);
    }
  }
}

TEST_F(GenerationTest, ZeroDivisorsAndRangesGiveZerosNotGarbage) {
  // An empty environment and flat tables: every range, divisor and count is 0.
  dir.Write("kvdata.rnd", std::string(kTables * kTableLength * 2, '\0'));
  CurrentGame().random.Draw(0, 5);
  GenerateNewGame(CurrentGame().record, CurrentGame().random);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Value(CurrentGame().record.capacityPerPlant[i]), 50);
  // Dividing a double by zero gives infinity or NaN and no trap, so a missed zero divisor would
  // show here.
  for (double v : {CurrentGame().record.hoursSemiA, CurrentGame().record.hoursSemiB,
                   CurrentGame().record.hoursFinal, CurrentGame().record.stock[0],
                   CurrentGame().record.bookFixedAssets})
    EXPECT_TRUE(std::isfinite(v));
  for (int s = 0; s < 10; ++s)
    for (int m = 1; m <= 72; ++m) EXPECT_EQ(S(s, m), 0) << s << " " << m;
}

TEST_F(GenerationTest, MissingTableFileIsNotCreated) {
  CurrentGame().random.Draw(0, 5);
  GenerateNewGame(CurrentGame().record, CurrentGame().random);
  EXPECT_FALSE(std::filesystem::exists("kvdata.rnd"));
}

}  // namespace
