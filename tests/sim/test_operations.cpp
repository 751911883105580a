// Production, sales, schedules, payroll and credit of one month, step by step.
#include <gtest/gtest.h>

#include "data/rnd.h"
#include "sim/finance.h"
#include "sim/game.h"
#include "sim/payroll.h"
#include "sim/production.h"
#include "sim/schedules.h"
#include "sim/series.h"
#include "test_company.h"

namespace {
// The operations work on the month just counted: m = 1.
void AtFirstMonth() {
  MakeTestCompany();
  // With the counter at 2, results land in element 1 of the monthly series, and row 0 of the
  // schedule is the plan being carried out.
  CurrentGame().record.monthCounter = 2;
}
}  // namespace

// A customer waits one month at most. With 50 waiting and 30 in stock, 30 are served, 20 are lost,
// and all 100 new orders become the next month's waiting ones. With 60 in stock and nobody
// waiting, 60 of the 100 new orders are filled and 40 wait.
TEST(FillOrders, RepeatOrdersFirstThenNewOrders) {
  struct Case {
    double repeat, stock, orders;
    int sold;
    double lost, newRepeat, stockAfter;
  } cases[] = {
      {50, 30, 100, 30, 20, 100, 0},  // waiting customers take the stock; the rest are lost
      {0, 500, 100, 100, 0, 0, 400}, {10, 500, 100, 110, 0, 0, 390},
      {0, 60, 100, 60, 0, 40, 0},    {0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AtFirstMonth();
    CurrentGame().record.repeatOrders = c.repeat;
    CurrentGame().record.stock[0] = c.stock;
    CurrentGame().record.orders = c.orders;
    FillOrders(CurrentGame());
    EXPECT_EQ(Hist(CurrentGame().record, series::unitsSoldHistory, 1), c.sold)
        << c.repeat << "/" << c.stock;
    EXPECT_DOUBLE_EQ(CurrentGame().record.lostOrders, c.lost);
    EXPECT_DOUBLE_EQ(CurrentGame().record.repeatOrders, c.newRepeat);
    EXPECT_DOUBLE_EQ(CurrentGame().record.stock[0], c.stockAfter);
  }
}

TEST(ProduceFinal, LimitedByInputsCapacityAndStoppedLine) {
  struct Case {
    double stockA, stockB;
    double capacityPerPlant;
    bool overtime;
    int16_t plan;
    int line;
    int made;
  } cases[] = {
      {100, 40, 250, false, 80, 0, 40},  // the smaller input stock limits assembly
      {100, 40, 250, false, 0, 0, 0},    // nothing planned, nothing made
      {1000, 1000, 250, false, 800, 0, 500},
      {1000, 1000, 250, true, 800, 0, 750},  // overtime: half as much again
      {1000, 1000, 250, false, 80, 1, 0},    // equipment fault on the assembly line
      {1000, 1000, 250, false, 80, 2, 80},   // a fault elsewhere does not stop assembly
  };
  for (const Case& c : cases) {
    AtFirstMonth();
    CurrentGame().record.stock[0] = 0;
    CurrentGame().record.stock[1] = c.stockA;
    CurrentGame().record.stock[2] = c.stockB;
    CurrentGame().record.capacityPerPlant[0] = c.capacityPerPlant;
    CurrentGame().record.overtime[0] = c.overtime ? 1 : 0;
    CurrentGame().record.schedule[0][1] = c.plan;
    ProduceFinal(CurrentGame(), c.line);
    EXPECT_EQ(+CurrentGame().record.actual[0], c.made) << c.plan << " line " << c.line;
    // The plan is recorded as it stood, even when less was made, so that planned and actual can be
    // compared later.
    EXPECT_EQ(+CurrentGame().record.planned[0], c.plan);
    EXPECT_DOUBLE_EQ(CurrentGame().record.stock[1], c.stockA - c.made);
    EXPECT_DOUBLE_EQ(CurrentGame().record.stock[2], c.stockB - c.made);
    // Inputs are used up for every unit made, but just the yield share reaches finished stock: at
    // a yield of 0.95, 40 made would take 40 of each input and add 38.
    EXPECT_DOUBLE_EQ(CurrentGame().record.stock[0], c.made * CurrentGame().record.yield[0]);
  }
}

TEST(ProduceFinal, CapacityMemoComparesEveryPlanWithAssembly) {
  AtFirstMonth();
  CurrentGame().record.monthCounter = 10;  // past the memo's repeat interval
  // The queue is emptied first, so the memo is expected in slot 0.
  for (int i = 0; i < 20; ++i) CurrentGame().record.memoQueue[i] = -1;
  CurrentGame().record.schedule[0][1] = 100;
  CurrentGame().record.schedule[0][3] =
      9000;  // semi-finished B above the assembly capacity of 7500
  ProduceFinal(CurrentGame(), 0);
  EXPECT_EQ(+CurrentGame().record.memoQueue[0], 15);
}

TEST(ReceiveMaterials, FailedDeliveryIsNeitherStockedNorBilled) {
  AtFirstMonth();
  CurrentGame().random.Draw(0, 1);
  // Schedule columns 4 to 7 are the four materials, whose stock, planned and actual values are in
  // elements 3 to 6, one lower.
  for (int c = 4; c < 8; ++c) CurrentGame().record.schedule[0][c] = 1000;
  double before[7];
  for (int i = 0; i < 7; ++i) before[i] = CurrentGame().record.stock[i];
  ReceiveMaterials(CurrentGame(), true);
  int failed = 0;
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(+CurrentGame().record.planned[i], 1000);
    if (CurrentGame().record.actual[i] == 0) {
      ++failed;
      EXPECT_DOUBLE_EQ(CurrentGame().record.stock[i], before[i]);
    } else {
      EXPECT_DOUBLE_EQ(CurrentGame().record.stock[i], before[i] + 1000);
    }
  }
  // One delivery fails, no more and no fewer. Which one is drawn at random, so the test finds it
  // by its actual value of 0.
  EXPECT_EQ(failed, 1);
  // Only what arrived is billed.
  double bill = 0;
  // Material i is element 2 + i of actual, and the price is the one for month 1. The failed
  // delivery is skipped, so the expected bill covers three deliveries of 1000.
  for (int i = 1; i <= 4; ++i)
    if (CurrentGame().record.actual[2 + i] != 0)
      bill += 1000.0 * Hist(CurrentGame().record, MaterialPriceSeries(i), 1);
  CurrentGame().record.revenue = 0;
  // AgeBills turns the arrived quantities into this month's bill, so it has to run after
  // ReceiveMaterials.
  AgeBills(CurrentGame());
  EXPECT_DOUBLE_EQ(CurrentGame().record.materialBillAge[0], bill);
}

// In the first case the new 130 makes the latest three months 130 each against 100 each before:
// 0.3 more over three months, or 0.1 a month. So 130 becomes 143, and half that growth then gives
// 150 and 157, fractions dropped. Three waiting orders are spread as one a month, while two are
// all added to the first month.
TEST(ForecastSales, TrendAndRepeatOrders) {
  struct Case {
    int16_t history[6];  // newest first, before this month's orders are added
    double orders, repeat;
    int16_t row0, row1, row2;
  } cases[] = {
      {{130, 130, 100, 100, 100, 0}, 130, 0, 143, 150, 157},  // trend 1.1, damped by 2
      {{0, 0, 0, 0, 0, 0}, 100, 3, 101, 101, 101},            // flat, 3 waiting: 1 a month
      {{0, 0, 0, 0, 0, 0}, 100, 2, 102, 100, 100},            // 2 waiting: all next month
      {{130, 130, 0, 0, 0, 0}, 130, 0, 130, 130, 130},        // fewer than six months: flat
      {{9, 9, 0, 0, 0, 5}, 9, 0, 9, 9, 9},                    // not an all-zero older half
  };
  for (const Case& c : cases) {
    AtFirstMonth();
    for (int i = 0; i < 6; ++i) CurrentGame().record.orderHistory[i] = c.history[i];
    CurrentGame().record.orders = c.orders;
    CurrentGame().record.repeatOrders = c.repeat;
    ForecastSales(CurrentGame());
    EXPECT_EQ(+CurrentGame().record.schedule[0][0], c.row0) << c.orders << "/" << c.repeat;
    EXPECT_EQ(+CurrentGame().record.schedule[1][0], c.row1);
    EXPECT_EQ(+CurrentGame().record.schedule[2][0], c.row2);
  }
}

TEST(PlanProduction, ShortfallSpreadOverThreeMonths) {
  AtFirstMonth();
  // Final product: no stock, nothing forecast, a target of 30 units.
  for (int r = 0; r < 12; ++r) {
    CurrentGame().record.schedule[r][0] = 0;
    CurrentGame().record.schedule[r][1] = 0;
  }
  CurrentGame().record.stock[0] = 0;
  // Three months of reserve at 10 orders a month make the target of 30.
  CurrentGame().record.reserveMonths[0] = 3;
  CurrentGame().record.orders = 10;
  // A yield of 1 leaves the plan as calculated; a lower one would raise it to make up for the
  // units lost.
  CurrentGame().record.yield[0] = 1.0;
  PlanProduction(CurrentGame());
  // (30 - 0) / 3 + 0.7 = 10.7 a month for three months, truncated, then grossed up.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(+CurrentGame().record.schedule[r][1], 10) << r;
  for (int r = 4; r < 12; ++r) EXPECT_EQ(+CurrentGame().record.schedule[r][1], 0) << r;
}

// Planning first moves the schedule up a month, so row r takes what was in row r + 1: 100 + r
// becomes 101 + r. Rows below the lead time are orders already placed and must keep those amounts.
// With a lead of 3, rows 0 to 2 hold 101, 102 and 103, and replanning starts at row 3; with 0 no
// row is frozen.
TEST(PlanMaterialOrders, LeadTimeFreezesPlacedOrders) {
  struct Case {
    int16_t lead;
    int firstReplanned;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {11, 11}};
  for (const Case& c : cases) {
    AtFirstMonth();
    FillSeries(series::leadTimeHistory, c.lead);
    for (int r = 0; r < 12; ++r)
      CurrentGame().record.schedule[r][4] = static_cast<int16_t>(100 + r);
    PlanMaterialOrders(CurrentGame());
    for (int r = 0; r < c.firstReplanned; ++r)
      EXPECT_EQ(+CurrentGame().record.schedule[r][4], 101 + r) << "lead " << c.lead << " row " << r;
  }
}

TEST(ClampColumn, NegativeEntriesBecomeZero) {
  AtFirstMonth();
  CurrentGame().record.schedule[0][5] = -3;
  // This is the lowest value an int16_t can hold, so it checks the very end of the range.
  CurrentGame().record.schedule[7][5] = -32768;
  CurrentGame().record.schedule[8][5] = 4;
  ClampColumn(CurrentGame(), 5);
  EXPECT_EQ(+CurrentGame().record.schedule[0][5], 0);
  EXPECT_EQ(+CurrentGame().record.schedule[7][5], 0);
  EXPECT_EQ(+CurrentGame().record.schedule[8][5], 4);
}

// Idle pay covers the units missing up to half of the 7500 capacity. Making 3750 costs nothing
// extra, 3749 leaves one idle unit and 0 leaves 3750.
TEST(PayrollAndExpenses, IdlePayBelowHalfCapacityOnly) {
  struct Case {
    int16_t made;
    double idleUnits;
  } cases[] = {{3750, 0}, {3749, 1}, {0, 3750}, {7500, 0}};
  for (const Case& c : cases) {
    AtFirstMonth();
    CurrentGame().record.actual[0] = c.made;
    // The other two lines run at full capacity and so have no idle units of their own.
    CurrentGame().record.actual[1] = CurrentGame().record.actual[2] = 7500;
    PayrollAndExpenses(CurrentGame());
    double perUnit = 1200 * CurrentGame().record.hoursFinal / 100;
    EXPECT_NEAR(CurrentGame().record.idlePay[0], c.idleUnits * perUnit, 1e-9) << c.made;
    EXPECT_DOUBLE_EQ(CurrentGame().record.overtimePay[0], 0);  // no overtime switched on
  }
}

// Interest needs cash above zero: neither 0 nor -5 earns any. A salaried sales force gets no
// commission, even though 1000 units were sold.
TEST(PayrollAndExpenses, InterestCommissionAndDepreciation) {
  struct Case {
    double cash, salaried;
    bool earnsInterest, paysCommission;
  } cases[] = {{100000, 0, true, true}, {0, 0, false, true}, {-5, 1, false, false}};
  for (const Case& c : cases) {
    AtFirstMonth();
    CurrentGame().record.bookCash = c.cash;
    CurrentGame().record.envParams[envParam::salesForceSalaried] = c.salaried;
    CurrentGame().record.plantsClosed = 1;
    CurrentGame().record.monthSeries[series::unitsSoldHistory][1] = 1000;
    PayrollAndExpenses(CurrentGame());
    EXPECT_EQ(+CurrentGame().record.interestIncome > 0, c.earnsInterest) << c.cash;
    EXPECT_EQ(+CurrentGame().record.commissions > 0, c.paysCommission);
    // Closed plants depreciate with the open ones.
    EXPECT_DOUBLE_EQ(CurrentGame().record.depreciation, 3 * 1000000 * 0.01388);
  }
}

// A sale of 100 is followed for four months. Nothing comes in during the month of sale, then the
// 0.5 rate brings 50, the next month 30 of the remaining 50, and the last month the 20 still open.
TEST(Receivables, CollectedOverThreeMonthsNeverInTheirOwn) {
  MakeTestCompany();
  FillSeries(series::gnpHistory, 1300);  // collection rate 0.5
  for (int j = 0; j < 4; ++j) CurrentGame().record.receivableAge[j] = 0;
  double collected[4];
  for (int month = 1; month <= 4; ++month) {
    CurrentGame().record.monthCounter = static_cast<int16_t>(month + 1);
    CurrentGame().record.revenue = month == 1 ? 100 : 0;
    CurrentGame().record.bookCash = 0;
    // AgeBills enters the month's revenue as the newest receivable and moves the older ones on, so
    // it must run before CollectReceivables.
    AgeBills(CurrentGame());
    CollectReceivables(CurrentGame());
    collected[month - 1] = CurrentGame().record.collections;
  }
  EXPECT_DOUBLE_EQ(collected[0], 0);
  EXPECT_DOUBLE_EQ(collected[1], 50);
  EXPECT_DOUBLE_EQ(collected[2], 30);
  EXPECT_NEAR(collected[3], 20, 1e-12);
}

TEST(Receivables, CollectionDaysCountBackAgainstRevenue) {
  AtFirstMonth();
  for (int j = 0; j < 12; ++j) CurrentGame().record.recentRevenue[j] = 0;
  for (int j = 0; j < 4; ++j) CurrentGame().record.receivableAge[j] = 0;
  CurrentGame().record.recentRevenue[0] = 1000;  // last month's sales, half of them collected now
  CurrentGame().record.receivableAge[0] = 1000;
  CurrentGame().record.revenue = 2000;
  FillSeries(series::gnpHistory, 1300);  // collection rate 0.5
  // Aging moves last month's 1000 to age 1 and puts the 2000 at age 0. Half of the 1000 is then
  // collected, which leaves 500 + 2000 open.
  AgeBills(CurrentGame());
  CollectReceivables(CurrentGame());
  // 2500 open: this month's 2000 (30 days) and half of last month's (15 days).
  EXPECT_DOUBLE_EQ(CurrentGame().record.receivables, 2500);
  // The open amount is matched with sales from the newest month back: 2000 of 2000 gives 30 days,
  // and the remaining 500 of 1000 gives 15 more.
  EXPECT_DOUBLE_EQ(CurrentGame().record.collectionDays, 45);
}

// A bill of 1000 is paid once, in the month its period ends: 1000 at 30 days, 1020 at 60 and 1040
// at 90. In the other months nothing may be paid.
TEST(PaySuppliers, PaymentPeriodAndPenalties) {
  struct Case {
    double days;
    int monthPaid;
    double factor;
  } cases[] = {{30, 1, 1.0}, {60, 2, 1.02}, {90, 3, 1.04}};
  for (const Case& c : cases) {
    MakeTestCompany();
    CurrentGame().record.payablesDays = c.days;
    for (int j = 0; j < 4; ++j)
      CurrentGame().record.materialBillAge[j] = CurrentGame().record.advertisingBillAge[j] = 0;
    CurrentGame().record.materialBillAge[0] = 1000;
    for (int month = 1; month <= 3; ++month) {
      CurrentGame().record.monthCounter = static_cast<int16_t>(month + 1);
      // The test ages the bills by hand because AgeBills isn't called. It goes from the oldest
      // down, or one bill would be copied into every age.
      for (int j = 3; j >= 1; --j)
        CurrentGame().record.materialBillAge[j] = CurrentGame().record.materialBillAge[j - 1];
      CurrentGame().record.materialBillAge[0] = 0;
      PaySuppliers(CurrentGame());
      if (month == c.monthPaid)
        EXPECT_NEAR(CurrentGame().record.materialsPaid, 1000 * c.factor, 1e-9) << c.days;
      else
        EXPECT_DOUBLE_EQ(CurrentGame().record.materialsPaid, 0) << c.days << " month " << month;
    }
  }
}

// Credit is used first: a deficit of 50 with 80 unused is fully borrowed, leaving cash at 0. With
// 100 short and 30 unused, cash stays at -70 and a 5% fee on that, 3.5, is added to the loan,
// making 33.5. Each month with an uncovered deficit adds one to the crisis count; a month without
// one sets it back to 0.
TEST(CoverDeficit, CreditCoversOrCrisisAndFee) {
  struct Case {
    double cash, unused;
    double cashAfter, loansAdded, newLoans;
    int crisis;
  } cases[] = {
      {-50, 80, 0, 50, 50, 0},
      {-100, 30, -70, 30 + 70 * 0.05, 30 + 70 * 0.05, 3},
      {-100, 0, -100, 5, 5, 3},
      {20, 0, 20, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AtFirstMonth();
    CurrentGame().record.crisisMonths = 2;
    CurrentGame().record.bookCash = c.cash;
    CurrentGame().record.bookLoans = 1000;
    // The limit includes the loans already taken, so the unused credit is what lies above 1000.
    CurrentGame().record.creditLimit = 1000 + c.unused;
    CurrentGame().record.interestAndFees = 0;
    CoverDeficit(CurrentGame());
    EXPECT_DOUBLE_EQ(CurrentGame().record.bookCash, c.cashAfter) << c.cash << "/" << c.unused;
    EXPECT_NEAR(CurrentGame().record.bookLoans - 1000, c.loansAdded, 1e-9);
    EXPECT_NEAR(CurrentGame().record.newLoans, c.newLoans, 1e-9);
    EXPECT_EQ(+CurrentGame().record.crisisMonths, c.crisis);
  }
}

// With no assets and loans of 1000 the net worth is -1000. The limit must stop at 0 rather than
// follow it below zero.
TEST(ChargeInterest, NegativeNetWorthGivesNoCredit) {
  AtFirstMonth();
  CurrentGame().record.bookCash = 0;
  CurrentGame().record.inventoryValue = CurrentGame().record.receivables =
      CurrentGame().record.bookFixedAssets = 0;
  CurrentGame().record.bookLoans = 1000;
  CurrentGame().record.payables = 0;
  ChargeInterest(CurrentGame());
  EXPECT_DOUBLE_EQ(CurrentGame().record.creditLimit, 0);
}
