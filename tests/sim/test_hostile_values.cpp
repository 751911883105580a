// Environment values no sound file holds (odds, windows and month counts far
// out of range, or not numbers at all): the months still run, with every
// conversion to a whole number defined (the sanitizer builds check that).
#include <gtest/gtest.h>

#include <limits>

#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "test_company.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using HostileEnvironment = ScreenTest;

TEST_F(HostileEnvironment, MonthsStillRun) {
  MakeTestCompany();
  for (int k : {2, 6, 24, 27, 30, 33}) CurrentGame().record.envParams[k] = 1e11;  // "1 in N" odds
  for (int k : {8, 20, 22}) CurrentGame().record.envParams[k] = -1e300;     // averaging windows
  for (int k : {11, 12, 15, 16}) CurrentGame().record.envParams[k] = kNaN;  // rating months
  CurrentGame().record.marketResearchExpense = 1;
  CurrentGame().record.promotionExpense = 1;
  CurrentGame().run = SimRunState{};
  AdvanceMonth(CurrentGame());
  AdvanceMonth(CurrentGame());
  EXPECT_EQ(int{CurrentGame().record.monthCounter}, 3);
}

}  // namespace
