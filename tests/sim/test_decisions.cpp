// The department decisions and their checks.
#include <gtest/gtest.h>

#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/series.h"
#include "test_company.h"

// The limit is 40 percent above the competitor: against 100, a price of 140 passes and 141 does
// not. Zero is a legal price, a negative one is not.
TEST(Decisions, PriceLimitAgainstLatestCompetitorPrice) {
  struct Case {
    double price;
    PriceResult result;
  } cases[] = {{140, PriceResult::Accepted},
               {141, PriceResult::TooHigh},
               {0, PriceResult::Accepted},
               {-1, PriceResult::Invalid},
               {99.9, PriceResult::Accepted}};
  for (const Case& c : cases) {
    MakeTestCompany();
    CurrentGame().record.monthCounter = 5;
    FillSeries(series::competitorPriceHistory, 100);
    // The marker 77 shows that a refused price leaves the month's element alone. An accepted one
    // is cut to whole dollars, so 99.9 is stored as 99.
    CurrentGame().record.monthSeries[series::priceHistory][5] = 77;
    EXPECT_EQ(SetPrice(CurrentGame(), c.price), c.result) << c.price;
    int16_t expected = c.result == PriceResult::Accepted ? static_cast<int16_t>(c.price) : 77;
    EXPECT_EQ(Hist(CurrentGame().record, series::priceHistory, 5), expected);
  }
}

// With the competitor at 30000 the 40 percent limit would be 42000, so 32768 is refused only
// because the int16_t series cannot hold it. The last check shows that the refusal left the
// accepted 32767 in place.
TEST(Decisions, PriceBeyondTheSeriesRangeIsRefused) {
  MakeTestCompany();
  CurrentGame().record.monthCounter = 5;
  FillSeries(series::competitorPriceHistory, 30000);
  EXPECT_EQ(SetPrice(CurrentGame(), 32767), PriceResult::Accepted);
  EXPECT_EQ(SetPrice(CurrentGame(), 32768), PriceResult::TooHigh);
  EXPECT_EQ(Hist(CurrentGame().record, series::priceHistory, 5), 32767);
}

// The series end at element 72, and the counter stands at 73 once the last month is over. Writing
// a price then would land outside the month's series.
TEST(Decisions, PriceAfterTheLastMonthHasNoElement) {
  MakeTestCompany();
  CurrentGame().record.monthCounter = 73;
  EXPECT_EQ(SetPrice(CurrentGame(), 100), PriceResult::Invalid);
}

TEST(Decisions, LoanRepaymentTolerance) {
  struct Case {
    double cash, loans, amount;
    RepayResult result;
    double paid;  // what leaves the cash and the loans
  } cases[] = {
      {999.6, 5000, 1000, RepayResult::Accepted, 1000},
      {999.5, 5000, 1000, RepayResult::NotEnoughCash, 0},
      {5000, 1001.5, 1000, RepayResult::Accepted, 1000},   // $1.50 left: a real loan
      {5000, 999.4, 1000, RepayResult::MoreThanLoans, 0},  // shows as $999
      {10, 10, 1000, RepayResult::NotEnoughCash, 0},       // the cash test comes first
      {5000, 5000, 5000, RepayResult::Accepted, 5000},
      // Less than a dollar left over, or over-paid: the loans go to exactly 0.
      {5000, 999.5, 1000, RepayResult::Accepted, 999.5},  // shows as $1,000
      {5000, 1000.7, 1000, RepayResult::Accepted, 1000.7},
      {5000, 0.6, 1, RepayResult::Accepted, 0.6},
  };
  for (const Case& c : cases) {
    MakeTestCompany();
    GameRecord& g = CurrentGame().record;
    g.cash = c.cash;
    g.loans = c.loans;
    // Starting from 7 instead of 0 shows that repayments add up over the month and are not
    // overwritten.
    g.loanRepayments = 7;
    EXPECT_EQ(RepayLoans(CurrentGame(), c.amount), c.result) << c.cash << "/" << c.loans;
    EXPECT_DOUBLE_EQ(g.cash, c.cash - c.paid);
    EXPECT_DOUBLE_EQ(g.loans, c.loans - c.paid);
    EXPECT_DOUBLE_EQ(g.loanRepayments, 7 + c.paid);
  }
  CurrentGame().record.loans = 0.5;  // shows as $1
  EXPECT_TRUE(CanRepayLoans(CurrentGame()));
  CurrentGame().record.loans = 0.4;  // shows as $0
  EXPECT_FALSE(CanRepayLoans(CurrentGame()));
}

// Funds are cash plus unused credit, and cash is spent first. In the first row 100000 in cash and
// 50000 of free credit cover 120000: cash drops to 0 and loans rise by 20000 to 470000. In the
// second row the loans already exceed the limit, so nothing changes. The last row needs exactly
// its 500000 in cash and 500000 of credit for a new plant at 1000000.
TEST(Decisions, OpeningAPlant) {
  struct Case {
    double cash, creditLimit, loans, closed, reopenCost;
    PlantResult result;
    double cashAfter, loansAfter;
  } cases[] = {
      {100000, 500000, 450000, 1, 120000, PlantResult::Reopened, 0, 470000},
      {100000, 400000, 450000, 1, 120000, PlantResult::NotEnoughFunds, 100000, 450000},
      {300000, 0, 0, 1, 300000, PlantResult::Reopened, 0, 0},  // exactly the funds
      {2000000, 0, 0, 0, 300000, PlantResult::Built, 1000000, 0},
      {500000, 600000, 100000, 0, 300000, PlantResult::Built, 0, 600000},
  };
  for (const Case& c : cases) {
    MakeTestCompany();
    CurrentGame().record.reopenCost = c.reopenCost;
    CurrentGame().record.cash = c.cash;
    CurrentGame().record.creditLimit = c.creditLimit;
    CurrentGame().record.loans = c.loans;
    CurrentGame().record.plantsClosed = c.closed;
    // Taken before the call, because building adds the price of the plant to the fixed assets
    // while reopening leaves them as they were.
    double assets = CurrentGame().record.fixedAssets;
    EXPECT_EQ(OpenPlant(CurrentGame()), c.result) << c.cash;
    EXPECT_DOUBLE_EQ(CurrentGame().record.cash, c.cashAfter);
    EXPECT_DOUBLE_EQ(CurrentGame().record.loans, c.loansAfter);
    if (c.result == PlantResult::Reopened) {
      EXPECT_DOUBLE_EQ(CurrentGame().record.plantsClosed, 0);
      EXPECT_DOUBLE_EQ(CurrentGame().record.reopenPaid, CurrentGame().record.reopenCost);
      EXPECT_DOUBLE_EQ(CurrentGame().record.fixedAssets, assets);
    }
    if (c.result == PlantResult::Built) {
      EXPECT_DOUBLE_EQ(CurrentGame().record.fixedAssets,
                       assets + CurrentGame().record.newPlantCost);
      EXPECT_DOUBLE_EQ(CurrentGame().record.plantPurchasePaid, CurrentGame().record.newPlantCost);
    }
    // The test company starts with two open plants, so success of either kind gives three.
    EXPECT_DOUBLE_EQ(CurrentGame().record.plantsOpen,
                     c.result == PlantResult::NotEnoughFunds ? 2 : 3);
  }
}

// The first close takes the company from two plants to the minimum of one, and the second is
// refused. As a closed plant is now at hand, the next one costs the reopening price and not that
// of a new plant.
TEST(Decisions, ClosingAPlantKeepsTheMinimum) {
  MakeTestCompany();
  CurrentGame().record.minPlantsOpen = 1;
  EXPECT_TRUE(ClosePlant(CurrentGame()));
  EXPECT_DOUBLE_EQ(CurrentGame().record.plantsOpen, 1);
  EXPECT_DOUBLE_EQ(CurrentGame().record.plantsClosed, 1);
  EXPECT_FALSE(CanClosePlant(CurrentGame()));
  EXPECT_FALSE(ClosePlant(CurrentGame()));
  EXPECT_DOUBLE_EQ(NextPlantPrice(CurrentGame()), CurrentGame().record.reopenCost);
}

TEST(Decisions, ReserveLevelsStayInZeroToNine) {
  MakeTestCompany();
  CurrentGame().record.reserveMonths[2] = 5;
  // Four of the ten steps raise the level from 5 to 9; the other six must leave it there.
  for (int i = 0; i < 10; ++i) StepReserveLevel(CurrentGame(), 2, +1);
  EXPECT_DOUBLE_EQ(CurrentGame().record.reserveMonths[2], 9);
  CurrentGame().record.reserveMonths[3] = 0;
  EXPECT_FALSE(StepReserveLevel(CurrentGame(), 3, -1));
  EXPECT_DOUBLE_EQ(CurrentGame().record.reserveMonths[3], 0);
}

TEST(Decisions, OptionsAndBudgets) {
  MakeTestCompany();
  // The argument is the number of an option, not of days: option 1 means 60 days, and 3 lies
  // outside the choice.
  EXPECT_TRUE(SetPayablesPeriod(CurrentGame(), 1));
  EXPECT_DOUBLE_EQ(CurrentGame().record.payablesDays, 60);
  EXPECT_FALSE(SetPayablesPeriod(CurrentGame(), 3));
  EXPECT_TRUE(SetReceivablesDiscount(CurrentGame(), 2));
  EXPECT_DOUBLE_EQ(CurrentGame().record.receivablesDiscount, CurrentGame().record.discountOption2);
  // Zero is a valid budget and 9999999 is still accepted, while 10000000 is refused.
  EXPECT_TRUE(SetTechBudget(CurrentGame(), 0));
  EXPECT_FALSE(SetQualityBudget(CurrentGame(), 10000000));
  EXPECT_TRUE(SetRdBudget(CurrentGame(), 9999999));
  // Switching the search on budgets its full price and switching it off resets the budget to zero.
  // The sales force below works in the same way.
  SetSupplierSearch(CurrentGame(), true);
  EXPECT_DOUBLE_EQ(CurrentGame().record.supplierSearchBudget,
                   CurrentGame().record.supplierSearchPrice());
  SetSupplierSearch(CurrentGame(), false);
  EXPECT_DOUBLE_EQ(CurrentGame().record.supplierSearchBudget, 0);
  SetSalesForce(CurrentGame(), true);
  EXPECT_DOUBLE_EQ(CurrentGame().record.salesStaffSalaries,
                   CurrentGame().record.salesStaffPayroll());
  SetSalesForce(CurrentGame(), false);
  EXPECT_DOUBLE_EQ(CurrentGame().record.salesStaffSalaries, 0);
  EXPECT_DOUBLE_EQ(CurrentGame().record.salesForceSalaried(), 0);
  ToggleOvertime(CurrentGame(), 0);
  EXPECT_DOUBLE_EQ(CurrentGame().record.overtime[0], 1);
}
