// Environment values no sound file holds (odds, windows and month counts far
// out of range, or not numbers at all): the month still runs, with every
// conversion to a whole number defined.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/arith.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "test_company.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TruncInt, WholeNumbersInsideTheIntRange) {
  const struct {
    double in;
    int out;
  } cases[] = {{2.9, 2},
               {-2.9, -2},
               {kNaN, 0},
               {1e11, 2147483647},
               {-1e300, -2147483647 - 1},
               {2147483647.5, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(TruncInt(c.in), c.out) << c.in;
}

using HostileEnvironment = ScreenTest;

TEST_F(HostileEnvironment, MonthRunsAndTheGeneratorRefusesTheOdds) {
  MakeTestCompany();
  for (int k : {2, 6, 24, 27, 30, 33}) g_game.envParams[k] = 1e11;  // "1 in N" odds
  for (int k : {8, 20, 22}) g_game.envParams[k] = -1e300;           // averaging windows
  for (int k : {11, 12, 15, 16}) g_game.envParams[k] = kNaN;        // rating months
  g_game.marketResearchExpense = 1;
  g_game.promotionExpense = 1;
  ResetSimRunState();
  AdvanceMonth();
  AdvanceMonth();
  // Odds beyond what the generator draws are refused by it, as any too large.
  EXPECT_NE(hl.diagnostics().find("RND ERROR"), std::string::npos);
  EXPECT_EQ(int{g_game.monthCounter}, 3);
}

}  // namespace
