// Environment values no sound file holds (odds, windows and month counts far
// out of range, or not numbers at all): the months still run, with every
// conversion to a whole number defined (the sanitizer builds check that).
#include <gtest/gtest.h>

#include <limits>

#include "sim/month.h"
#include "sim/run_state.h"
#include "test_company.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using HostileEnvironment = ScreenTest;

TEST_F(HostileEnvironment, MonthsStillRun) {
  MakeTestCompany();
  for (int k : {2, 6, 24, 27, 30, 33}) g_game.envParams[k] = 1e11;  // "1 in N" odds
  for (int k : {8, 20, 22}) g_game.envParams[k] = -1e300;           // averaging windows
  for (int k : {11, 12, 15, 16}) g_game.envParams[k] = kNaN;        // rating months
  g_game.marketResearchExpense = 1;
  g_game.promotionExpense = 1;
  ResetSimRunState();
  AdvanceMonth();
  AdvanceMonth();
  EXPECT_EQ(int{g_game.monthCounter}, 3);
}

}  // namespace
