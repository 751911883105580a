// Production, sales, schedules, payroll and credit of one month, step by step.
#include <gtest/gtest.h>

#include "data/rnd.h"
#include "sim/finance.h"
#include "sim/payroll.h"
#include "sim/production.h"
#include "sim/schedules.h"
#include "sim/series.h"
#include "test_company.h"

namespace {
// The operations work on the month just counted: m = 1.
void AtFirstMonth() {
  MakeTestCompany();
  g_game.monthCounter = 2;
}
}  // namespace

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
    g_game.repeatOrders = c.repeat;
    g_game.stock[0] = c.stock;
    g_game.orders = c.orders;
    FillOrders();
    EXPECT_EQ(Hist(series::unitsSoldHistory, 1), c.sold) << c.repeat << "/" << c.stock;
    EXPECT_DOUBLE_EQ(g_game.lostOrders, c.lost);
    EXPECT_DOUBLE_EQ(g_game.repeatOrders, c.newRepeat);
    EXPECT_DOUBLE_EQ(g_game.stock[0], c.stockAfter);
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
    g_game.stock[0] = 0;
    g_game.stock[1] = c.stockA;
    g_game.stock[2] = c.stockB;
    g_game.capacityPerPlant[0] = c.capacityPerPlant;
    g_game.overtime[0] = c.overtime ? 1 : 0;
    g_game.schedule[0][1] = c.plan;
    ProduceFinal(c.line);
    EXPECT_EQ(+g_game.actual[0], c.made) << c.plan << " line " << c.line;
    EXPECT_EQ(+g_game.planned[0], c.plan);
    EXPECT_DOUBLE_EQ(g_game.stock[1], c.stockA - c.made);
    EXPECT_DOUBLE_EQ(g_game.stock[2], c.stockB - c.made);
    EXPECT_DOUBLE_EQ(g_game.stock[0], c.made * g_game.yield[0]);
  }
}

TEST(ProduceFinal, CapacityMemoComparesEveryPlanWithAssembly) {
  AtFirstMonth();
  g_game.monthCounter = 10;  // past the memo's repeat interval
  for (int i = 0; i < 20; ++i) g_game.memoQueue[i] = -1;
  g_game.schedule[0][1] = 100;
  g_game.schedule[0][3] = 9000;  // semi-finished B above the assembly capacity of 7500
  ProduceFinal(0);
  EXPECT_EQ(+g_game.memoQueue[0], 15);
}

TEST(ReceiveMaterials, FailedDeliveryIsNeitherStockedNorBilled) {
  AtFirstMonth();
  RND(0, 1);
  for (int c = 4; c < 8; ++c) g_game.schedule[0][c] = 1000;
  double before[7];
  for (int i = 0; i < 7; ++i) before[i] = g_game.stock[i];
  ReceiveMaterials(true);
  int failed = 0;
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(+g_game.planned[i], 1000);
    if (g_game.actual[i] == 0) {
      ++failed;
      EXPECT_DOUBLE_EQ(g_game.stock[i], before[i]);
    } else {
      EXPECT_DOUBLE_EQ(g_game.stock[i], before[i] + 1000);
    }
  }
  EXPECT_EQ(failed, 1);
  // Only what arrived is billed.
  double bill = 0;
  for (int i = 1; i <= 4; ++i)
    if (g_game.actual[2 + i] != 0) bill += 1000.0 * Hist(MaterialPriceSeries(i), 1);
  g_game.revenue = 0;
  AgeBills();
  EXPECT_DOUBLE_EQ(g_game.materialBillAge[0], bill);
}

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
    for (int i = 0; i < 6; ++i) g_game.orderHistory[i] = c.history[i];
    g_game.orders = c.orders;
    g_game.repeatOrders = c.repeat;
    ForecastSales();
    EXPECT_EQ(+g_game.schedule[0][0], c.row0) << c.orders << "/" << c.repeat;
    EXPECT_EQ(+g_game.schedule[1][0], c.row1);
    EXPECT_EQ(+g_game.schedule[2][0], c.row2);
  }
}

TEST(PlanProduction, ShortfallSpreadOverThreeMonths) {
  AtFirstMonth();
  // Final product: no stock, nothing forecast, a target of 30 units.
  for (int r = 0; r < 12; ++r) {
    g_game.schedule[r][0] = 0;
    g_game.schedule[r][1] = 0;
  }
  g_game.stock[0] = 0;
  g_game.reserveMonths[0] = 3;
  g_game.orders = 10;
  g_game.yield[0] = 1.0;
  PlanProduction();
  // (30 - 0) / 3 + 0.7 = 10.7 a month for three months, truncated, then grossed up.
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(+g_game.schedule[r][1], 10) << r;
  for (int r = 4; r < 12; ++r) EXPECT_EQ(+g_game.schedule[r][1], 0) << r;
}

TEST(PlanMaterialOrders, LeadTimeFreezesPlacedOrders) {
  struct Case {
    int16_t lead;
    int firstReplanned;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {11, 11}};
  for (const Case& c : cases) {
    AtFirstMonth();
    FillSeries(series::leadTimeHistory, c.lead);
    for (int r = 0; r < 12; ++r) g_game.schedule[r][4] = static_cast<int16_t>(100 + r);
    PlanMaterialOrders();
    for (int r = 0; r < c.firstReplanned; ++r)
      EXPECT_EQ(+g_game.schedule[r][4], 101 + r) << "lead " << c.lead << " row " << r;
  }
}

TEST(ClampColumn, NegativeEntriesBecomeZero) {
  AtFirstMonth();
  g_game.schedule[0][5] = -3;
  g_game.schedule[7][5] = -32768;
  g_game.schedule[8][5] = 4;
  ClampColumn(5);
  EXPECT_EQ(+g_game.schedule[0][5], 0);
  EXPECT_EQ(+g_game.schedule[7][5], 0);
  EXPECT_EQ(+g_game.schedule[8][5], 4);
}

TEST(PayrollAndExpenses, IdlePayBelowHalfCapacityOnly) {
  struct Case {
    int16_t made;
    double idleUnits;
  } cases[] = {{3750, 0}, {3749, 1}, {0, 3750}, {7500, 0}};
  for (const Case& c : cases) {
    AtFirstMonth();
    g_game.actual[0] = c.made;
    g_game.actual[1] = g_game.actual[2] = 7500;
    PayrollAndExpenses();
    double perUnit = 1200 * g_game.hoursFinal / 100;
    EXPECT_NEAR(g_game.idlePay[0], c.idleUnits * perUnit, 1e-9) << c.made;
    EXPECT_DOUBLE_EQ(g_game.overtimePay[0], 0);  // no overtime switched on
  }
}

TEST(PayrollAndExpenses, InterestCommissionAndDepreciation) {
  struct Case {
    double cash, salaried;
    bool earnsInterest, paysCommission;
  } cases[] = {{100000, 0, true, true}, {0, 0, false, true}, {-5, 1, false, false}};
  for (const Case& c : cases) {
    AtFirstMonth();
    g_game.bookCash = c.cash;
    g_game.envParams[envParam::salesForceSalaried] = c.salaried;
    g_game.plantsClosed = 1;
    g_game.monthSeries[series::unitsSoldHistory][1] = 1000;
    PayrollAndExpenses();
    EXPECT_EQ(+g_game.interestIncome > 0, c.earnsInterest) << c.cash;
    EXPECT_EQ(+g_game.commissions > 0, c.paysCommission);
    // Closed plants depreciate with the open ones.
    EXPECT_DOUBLE_EQ(g_game.depreciation, 3 * 1000000 * 0.01388);
  }
}

TEST(Receivables, CollectedOverThreeMonthsNeverInTheirOwn) {
  MakeTestCompany();
  FillSeries(series::gnpHistory, 1300);  // collection rate 0.5
  for (int j = 0; j < 4; ++j) g_game.receivableAge[j] = 0;
  double collected[4];
  for (int month = 1; month <= 4; ++month) {
    g_game.monthCounter = static_cast<int16_t>(month + 1);
    g_game.revenue = month == 1 ? 100 : 0;
    g_game.bookCash = 0;
    AgeBills();
    CollectReceivables();
    collected[month - 1] = g_game.collections;
  }
  EXPECT_DOUBLE_EQ(collected[0], 0);
  EXPECT_DOUBLE_EQ(collected[1], 50);
  EXPECT_DOUBLE_EQ(collected[2], 30);
  EXPECT_NEAR(collected[3], 20, 1e-12);
}

TEST(Receivables, CollectionDaysCountBackAgainstRevenue) {
  AtFirstMonth();
  for (int j = 0; j < 12; ++j) g_game.recentRevenue[j] = 0;
  for (int j = 0; j < 4; ++j) g_game.receivableAge[j] = 0;
  g_game.recentRevenue[0] = 1000;  // last month's sales, half of them collected now
  g_game.receivableAge[0] = 1000;
  g_game.revenue = 2000;
  FillSeries(series::gnpHistory, 1300);  // collection rate 0.5
  AgeBills();
  CollectReceivables();
  // 2500 open: this month's 2000 (30 days) and half of last month's (15 days).
  EXPECT_DOUBLE_EQ(g_game.receivables, 2500);
  EXPECT_DOUBLE_EQ(g_game.collectionDays, 45);
}

TEST(PaySuppliers, PaymentPeriodAndPenalties) {
  struct Case {
    double days;
    int monthPaid;
    double factor;
  } cases[] = {{30, 1, 1.0}, {60, 2, 1.02}, {90, 3, 1.04}};
  for (const Case& c : cases) {
    MakeTestCompany();
    g_game.payablesDays = c.days;
    for (int j = 0; j < 4; ++j) g_game.materialBillAge[j] = g_game.advertisingBillAge[j] = 0;
    g_game.materialBillAge[0] = 1000;
    for (int month = 1; month <= 3; ++month) {
      g_game.monthCounter = static_cast<int16_t>(month + 1);
      for (int j = 3; j >= 1; --j) g_game.materialBillAge[j] = g_game.materialBillAge[j - 1];
      g_game.materialBillAge[0] = 0;
      PaySuppliers();
      if (month == c.monthPaid)
        EXPECT_NEAR(g_game.materialsPaid, 1000 * c.factor, 1e-9) << c.days;
      else
        EXPECT_DOUBLE_EQ(g_game.materialsPaid, 0) << c.days << " month " << month;
    }
  }
}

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
    g_game.crisisMonths = 2;
    g_game.bookCash = c.cash;
    g_game.bookLoans = 1000;
    g_game.creditLimit = 1000 + c.unused;
    g_game.interestAndFees = 0;
    CoverDeficit();
    EXPECT_DOUBLE_EQ(g_game.bookCash, c.cashAfter) << c.cash << "/" << c.unused;
    EXPECT_NEAR(g_game.bookLoans - 1000, c.loansAdded, 1e-9);
    EXPECT_NEAR(g_game.newLoans, c.newLoans, 1e-9);
    EXPECT_EQ(+g_game.crisisMonths, c.crisis);
  }
}

TEST(ChargeInterest, NegativeNetWorthGivesNoCredit) {
  AtFirstMonth();
  g_game.bookCash = 0;
  g_game.inventoryValue = g_game.receivables = g_game.bookFixedAssets = 0;
  g_game.bookLoans = 1000;
  g_game.payables = 0;
  ChargeInterest();
  EXPECT_DOUBLE_EQ(g_game.creditLimit, 0);
}
