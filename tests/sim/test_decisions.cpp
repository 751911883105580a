// The department decisions and their checks.
#include <gtest/gtest.h>

#include "sim/decisions.h"
#include "sim/series.h"
#include "test_company.h"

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
    g_game.monthCounter = 5;
    FillSeries(series::competitorPriceHistory, 100);
    g_game.monthSeries[series::priceHistory][5] = 77;
    EXPECT_EQ(SetPrice(c.price), c.result) << c.price;
    int16_t expected = c.result == PriceResult::Accepted ? static_cast<int16_t>(c.price) : 77;
    EXPECT_EQ(Hist(series::priceHistory, 5), expected);
  }
}

TEST(Decisions, PriceBeyondTheSeriesRangeIsRefused) {
  MakeTestCompany();
  g_game.monthCounter = 5;
  FillSeries(series::competitorPriceHistory, 30000);
  EXPECT_EQ(SetPrice(32767), PriceResult::Accepted);
  EXPECT_EQ(SetPrice(32768), PriceResult::TooHigh);
  EXPECT_EQ(Hist(series::priceHistory, 5), 32767);
}

TEST(Decisions, PriceAfterTheLastMonthHasNoElement) {
  MakeTestCompany();
  g_game.monthCounter = 73;
  EXPECT_EQ(SetPrice(100), PriceResult::Invalid);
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
    g_game.cash = c.cash;
    g_game.loans = c.loans;
    g_game.loanRepayments = 7;
    EXPECT_EQ(RepayLoans(c.amount), c.result) << c.cash << "/" << c.loans;
    EXPECT_DOUBLE_EQ(g_game.cash, c.cash - c.paid);
    EXPECT_DOUBLE_EQ(g_game.loans, c.loans - c.paid);
    EXPECT_DOUBLE_EQ(g_game.loanRepayments, 7 + c.paid);
  }
  g_game.loans = 0.5;  // shows as $1
  EXPECT_TRUE(CanRepayLoans());
  g_game.loans = 0.4;  // shows as $0
  EXPECT_FALSE(CanRepayLoans());
}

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
    g_game.reopenCost = c.reopenCost;
    g_game.cash = c.cash;
    g_game.creditLimit = c.creditLimit;
    g_game.loans = c.loans;
    g_game.plantsClosed = c.closed;
    double assets = g_game.fixedAssets;
    EXPECT_EQ(OpenPlant(), c.result) << c.cash;
    EXPECT_DOUBLE_EQ(g_game.cash, c.cashAfter);
    EXPECT_DOUBLE_EQ(g_game.loans, c.loansAfter);
    if (c.result == PlantResult::Reopened) {
      EXPECT_DOUBLE_EQ(g_game.plantsClosed, 0);
      EXPECT_DOUBLE_EQ(g_game.reopenPaid, g_game.reopenCost);
      EXPECT_DOUBLE_EQ(g_game.fixedAssets, assets);
    }
    if (c.result == PlantResult::Built) {
      EXPECT_DOUBLE_EQ(g_game.fixedAssets, assets + g_game.newPlantCost);
      EXPECT_DOUBLE_EQ(g_game.plantPurchasePaid, g_game.newPlantCost);
    }
    EXPECT_DOUBLE_EQ(g_game.plantsOpen, c.result == PlantResult::NotEnoughFunds ? 2 : 3);
  }
}

TEST(Decisions, ClosingAPlantKeepsTheMinimum) {
  MakeTestCompany();
  g_game.minPlantsOpen = 1;
  EXPECT_TRUE(ClosePlant());
  EXPECT_DOUBLE_EQ(g_game.plantsOpen, 1);
  EXPECT_DOUBLE_EQ(g_game.plantsClosed, 1);
  EXPECT_FALSE(CanClosePlant());
  EXPECT_FALSE(ClosePlant());
  EXPECT_DOUBLE_EQ(NextPlantPrice(), g_game.reopenCost);
}

TEST(Decisions, ReserveLevelsStayInZeroToNine) {
  MakeTestCompany();
  g_game.reserveMonths[2] = 5;
  for (int i = 0; i < 10; ++i) StepReserveLevel(2, +1);
  EXPECT_DOUBLE_EQ(g_game.reserveMonths[2], 9);
  g_game.reserveMonths[3] = 0;
  EXPECT_FALSE(StepReserveLevel(3, -1));
  EXPECT_DOUBLE_EQ(g_game.reserveMonths[3], 0);
}

TEST(Decisions, OptionsAndBudgets) {
  MakeTestCompany();
  EXPECT_TRUE(SetPayablesPeriod(1));
  EXPECT_DOUBLE_EQ(g_game.payablesDays, 60);
  EXPECT_FALSE(SetPayablesPeriod(3));
  EXPECT_TRUE(SetReceivablesDiscount(2));
  EXPECT_DOUBLE_EQ(g_game.receivablesDiscount, g_game.discountOption2);
  EXPECT_TRUE(SetTechBudget(0));
  EXPECT_FALSE(SetQualityBudget(10000000));
  EXPECT_TRUE(SetRdBudget(9999999));
  SetSupplierSearch(true);
  EXPECT_DOUBLE_EQ(g_game.supplierSearchBudget, g_game.supplierSearchPrice());
  SetSupplierSearch(false);
  EXPECT_DOUBLE_EQ(g_game.supplierSearchBudget, 0);
  SetSalesForce(true);
  EXPECT_DOUBLE_EQ(g_game.salesStaffSalaries, g_game.salesStaffPayroll());
  SetSalesForce(false);
  EXPECT_DOUBLE_EQ(g_game.salesStaffSalaries, 0);
  EXPECT_DOUBLE_EQ(g_game.salesForceSalaried(), 0);
  ToggleOvertime(0);
  EXPECT_DOUBLE_EQ(g_game.overtime[0], 1);
}
