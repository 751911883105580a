// Every figure a money or production step writes, cash included, against
// amounts worked out by hand for the test company in month 5, where the prime
// rate and the material prices differ from the month before.
#include <gtest/gtest.h>

#include "sim/cash_forecast.h"
#include "sim/demand.h"
#include "sim/finance.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/payroll.h"
#include "sim/production.h"
#include "sim/series.h"
#include "test_company.h"

namespace {
// Runs single steps of the month on round inputs and compares the fields they write with hand
// calculations. AtMonthFive rebuilds the company and returns a reference to the live record,
// through which a test sets inputs and, after the step, reads results. Last month, this month and
// the next carry different prime rates, so a step that reads the wrong month gives a wrong amount.
// The final test instead advances whole months to follow the course's status.
GameRecord& AtMonthFive() {
  MakeTestCompanyAt(5);
  GameRecord& g = CurrentGame().record;
  g.monthSeries[series::primeRateHistory][4] = 600;  // last month's rate
  // Rates are held in hundredths of a percent, so 900 is 9 percent.
  g.monthSeries[series::primeRateHistory][5] = 900;
  g.monthSeries[series::primeRateHistory][6] = 1000;  // the coming month's
  const int16_t lastMonthsPrices[4] = {44, 33, 38, 27};
  for (int i = 0; i < 4; ++i) g.monthSeries[MaterialPriceSeries(i + 1)][4] = lastMonthsPrices[i];
  return g;
}
}  // namespace

TEST(StepFigures, PayrollAndExpenses) {
  GameRecord& g = AtMonthFive();
  g.monthSeries[series::priceHistory][5] = 500;
  g.monthSeries[series::unitsSoldHistory][5] = 1000;
  g.bookCash = 100000;
  g.plantsClosed = 1;
  g.reopenSpend = 3000;
  g.salesSalaryExpense = 7000;
  g.holdingCost = 1500;
  g.supplierSearchCost = 400;
  g.marketResearchExpense = 900;
  g.promotionExpense = 600;
  g.overtime[0] = g.overtime[2] = 1;
  g.actual[0] = 8000;  // 500 above normal capacity, with overtime
  g.actual[1] = 3000;  // 750 below half of it
  g.actual[2] = 5000;  // overtime on but not needed
  const double wages = PayrollAndExpenses(CurrentGame());

  EXPECT_DOUBLE_EQ(g.revenue, 500000);
  EXPECT_EQ(Hist(g, series::revenueHistory, 5), 500);
  EXPECT_NEAR(g.interestIncome, 675, 1e-9);  // 9 % a year on 100,000, 90 % of it, a month
  EXPECT_NEAR(g.depreciation, 41640, 1e-6);  // three plants, the closed one too
  EXPECT_NEAR(g.bookFixedAssets, 2000000 - 41640, 1e-6);
  EXPECT_NEAR(g.commissions, 25000, 1e-9);
  // The closed plant still costs half its overhead: 2.5 x 20,000 = 50,000, then 10,000 fixed and
  // 3,000 for reopening.
  EXPECT_NEAR(g.plantOverhead, 63000, 1e-9);  // 2.5 plants' overhead, the fixed 10,000, reopening
  // The flag follows the overtime decision, so product 2 has it set although its 5,000 units earn
  // no overtime pay.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(+g.overtimeFlag[k], k == 1 ? 0 : 1) << k;
  // Overtime adds half of the labour cost per unit: 500 x 12 x 0.5 = 3,000. Idle pay covers the
  // gap up to half of capacity at the full labour cost: 3,750 - 3,000 = 750 units x 9.60 = 7,200.
  // Between the two limits, as for product 2, neither is due.
  const double overtimePay[3] = {3000, 0, 0}, idlePay[3] = {0, 7200, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(g.overtimePay[k], overtimePay[k], 1e-9) << k;
    EXPECT_NEAR(g.idlePay[k], idlePay[k], 1e-9) << k;
  }
  EXPECT_NEAR(g.overtimeCost, 3000, 1e-9);
  EXPECT_NEAR(g.idleCost, 7200, 1e-9);
  // Straight time 96,000 + 28,800 + 36,000, the budgets, holding, search and salaries.
  EXPECT_NEAR(wages, 244900, 1e-6);
  EXPECT_NEAR(g.wagesPaid, 244900, 1e-6);
  // 100,675 - 25,000 commission - 92,000 - 41,900 - 1,500 - 171,000 of labour.
  EXPECT_NEAR(g.bookCash, -230725, 1e-6);
}

TEST(StepFigures, CollectReceivables) {
  // The rate applies to sales of age 1, the rate plus 0.1 to age 2, and age 3 is collected whole.
  // At rate 0.56 that is 1,120 + 1,980 + 4,000 = 7,100, of which the 2 percent discount takes 142
  // and 6,958 reaches cash.
  struct Case {
    int option;  // no discount, the smaller, the larger
    double collections, discounts, ageOne, ageTwo, receivables, days;
  } cases[] = {
      {0, 6800, 0, 1000, 1200, 3200, 90 + 500 / 700.0 * 30},      // rate 0.5
      {1, 6958, 142, 880, 1020, 2900, 90 + 200 / 700.0 * 30},     // rate 0.5 x 1.12
      {2, 7172.5, 377.5, 700, 750, 2450, 60 + 550 / 800.0 * 30},  // rate 0.5 x 1.3
  };
  for (const Case& c : cases) {
    GameRecord& g = AtMonthFive();
    const double options[3] = {0, g.discountOption1, g.discountOption2};
    g.receivablesDiscount = options[c.option];
    g.bookCash = 10000;
    const double ages[4] = {1000, 2000, 3000, 4000};
    for (int j = 0; j < 4; ++j) g.receivableAge[j] = ages[j];
    for (int j = 0; j < 12; ++j) g.recentRevenue[j] = 1000 - 100 * j;
    CollectReceivables(CurrentGame());
    EXPECT_NEAR(g.collections, c.collections, 1e-9) << c.option;
    EXPECT_NEAR(g.discountsGiven, c.discounts, 1e-9) << c.option;
    EXPECT_NEAR(g.bookCash, 10000 + c.collections, 1e-9) << c.option;
    EXPECT_DOUBLE_EQ(g.receivableAge[0], 1000) << c.option;  // this month's sales wait
    EXPECT_NEAR(g.receivableAge[1], c.ageOne, 1e-9) << c.option;
    EXPECT_NEAR(g.receivableAge[2], c.ageTwo, 1e-9) << c.option;
    EXPECT_DOUBLE_EQ(g.receivableAge[3], 0) << c.option;
    EXPECT_NEAR(g.receivables, c.receivables, 1e-9) << c.option;
    EXPECT_EQ(Hist(g, series::receivablesHistory, 5), static_cast<int>(c.receivables / 1000));
    // Receivables are matched with revenue from the newest month back, 30 days for each month used
    // up: 3,200 - 1,000 - 900 - 800 leaves 500 of the next month's 700, giving 90 + 500 / 700 x
    // 30.
    EXPECT_NEAR(g.collectionDays, c.days, 1e-9) << c.option;
  }
}

TEST(StepFigures, PaySuppliers) {
  // Bills as old as the chosen term or older are paid in full, with a penalty of 2 percent at age
  // 2 and 4 percent at age 3. At 60 days materials cost 3,000 + 60 + 4,000 + 160 = 7,220.
  struct Case {
    double days;
    double materialsPaid, advertisingPaid, penalties, cash;
    double materialAge[4], advertisingAge[4];
    int payablesK;
  } cases[] = {
      {30, 9220, 922, 242, 39858, {1000, 0, 0, 0}, {100, 0, 0, 0}, 1},
      {60, 7220, 722, 242, 42058, {1000, 2000, 0, 0}, {100, 200, 0, 0}, 3},
      {90, 4160, 416, 176, 45424, {1000, 2000, 3000, 0}, {100, 200, 300, 0}, 6},
  };
  for (const Case& c : cases) {
    GameRecord& g = AtMonthFive();
    g.payablesDays = c.days;
    g.bookCash = 50000;
    const double material[4] = {1000, 2000, 3000, 4000}, advertising[4] = {100, 200, 300, 400};
    for (int j = 0; j < 4; ++j) {
      g.materialBillAge[j] = material[j];
      g.advertisingBillAge[j] = advertising[j];
    }
    PaySuppliers(CurrentGame());
    EXPECT_NEAR(g.materialsPaid, c.materialsPaid, 1e-9) << c.days;
    EXPECT_NEAR(g.advertisingPaid, c.advertisingPaid, 1e-9) << c.days;
    EXPECT_NEAR(g.latePenalties, c.penalties, 1e-9) << c.days;
    // The penalties are already inside the two paid amounts and must not be taken off again:
    // 50,000 - 9,220 - 922 = 39,858.
    EXPECT_NEAR(g.bookCash, c.cash, 1e-9) << c.days;
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(g.materialBillAge[j], c.materialAge[j], 1e-9) << c.days << " age " << j;
      EXPECT_NEAR(g.advertisingBillAge[j], c.advertisingAge[j], 1e-9) << c.days << " age " << j;
    }
    const double owed = c.materialAge[0] + c.materialAge[1] + c.materialAge[2] +
                        c.advertisingAge[0] + c.advertisingAge[1] + c.advertisingAge[2];
    EXPECT_NEAR(g.payables, owed, 1e-9) << c.days;
    EXPECT_EQ(Hist(g, series::payablesHistory, 5), c.payablesK) << c.days;
  }
}

TEST(StepFigures, ChargeInterestAtThisMonthsPrime) {
  GameRecord& g = AtMonthFive();
  g.bookLoans = 120000;
  g.bookCash = 10000;
  g.inventoryValue = 50000;
  g.receivables = 30000;
  g.bookFixedAssets = 200000;
  g.payables = 20000;
  ChargeInterest(CurrentGame());
  EXPECT_NEAR(g.interestAndFees, 1035, 1e-9);  // 9 % / 12 on 120,000, plus 15 % of it
  EXPECT_NEAR(g.bookCash, 8965, 1e-9);
  EXPECT_DOUBLE_EQ(g.bookLoans, 120000);
  // Net worth uses the cash left after the interest: 8,965 + 50,000 + 30,000 + 200,000 - 20,000 -
  // 120,000 = 148,965.
  EXPECT_NEAR(g.creditLimit, 148965 * 0.5, 1e-9);  // half the net worth
}

TEST(StepFigures, ProduceSemiFinishedStopsTheFaultyLineOnly) {
  struct Case {
    int line;
    double madeA, madeB;
  } cases[] = {{0, 400, 300}, {1, 400, 300}, {2, 0, 300}, {3, 400, 0}};
  for (const Case& c : cases) {
    GameRecord& g = AtMonthFive();
    g.stock[1] = g.stock[2] = 0;
    for (int i = 3; i < 7; ++i) g.stock[i] = 1000;
    g.schedule[0][2] = 400;
    g.schedule[0][3] = 300;
    ProduceSemiFinished(CurrentGame(), c.line);
    EXPECT_EQ(+g.planned[1], 400) << c.line;
    EXPECT_EQ(+g.planned[2], 300) << c.line;
    EXPECT_EQ(+g.actual[1], c.madeA) << c.line;
    EXPECT_EQ(+g.actual[2], c.madeB) << c.line;
    // Materials are used for the units started, but only the yield reaches stock: 400 started use
    // 400 of each input and add 384.
    EXPECT_NEAR(g.stock[1], c.madeA * 0.96, 1e-9) << c.line;
    EXPECT_NEAR(g.stock[2], c.madeB * 0.97, 1e-9) << c.line;
    EXPECT_DOUBLE_EQ(g.stock[3], 1000 - c.madeA) << c.line;
    EXPECT_DOUBLE_EQ(g.stock[4], 1000 - c.madeA) << c.line;
    EXPECT_DOUBLE_EQ(g.stock[5], 1000 - c.madeB) << c.line;
    EXPECT_DOUBLE_EQ(g.stock[6], 1000 - c.madeB) << c.line;
  }
}

TEST(StepFigures, StocksValuedAtThisMonthsCosts) {
  GameRecord& g = AtMonthFive();
  // Unit costs of month 5 at a wage of $12 an hour.
  g.unitCostSemiA = 40 + 30 + 9.6;
  g.unitCostSemiB = 35 + 25 + 7.2;
  g.unitCost = 12 + g.unitCostSemiA + g.unitCostSemiB;
  const double opening[7] = {100, 50, 60, 200, 300, 400, 500};
  for (int i = 0; i < 7; ++i) g.stock[i] = opening[i];
  g.inventoryValue = 60000;  // the book value the month starts with
  // Must run while the record still holds the opening stocks: it values them at this month's
  // costs, 67,392, and returns the difference from the book value, which BookProductionCosts needs
  // later.
  const double revaluation = OpeningRevaluation(CurrentGame());
  EXPECT_NEAR(revaluation, 67392 - 60000, 1e-9);

  const double closing[7] = {80, 40, 50, 100, 150, 200, 250};
  for (int i = 0; i < 7; ++i) g.stock[i] = closing[i];
  g.monthSeries[series::unitsSoldHistory][5] = 120;
  g.monthSeries[series::priceHistory][5] = 500;
  g.actual[0] = 100;
  g.actual[1] = 90;
  g.actual[2] = 80;
  BookProductionCosts(CurrentGame(), revaluation);
  EXPECT_NEAR(g.directCost, 19056, 1e-9);
  EXPECT_EQ(Hist(g, series::directCostHistory, 5), 19);
  EXPECT_DOUBLE_EQ(g.unitCostCopy, g.unitCost);
  EXPECT_EQ(Hist(g, series::unitDirectCostHistory, 5), 158);
  // Scrap is the lost share of each product's output at its unit cost: 100 x 158.80 x 5 percent =
  // 794, then 90 x 79.60 x 4 percent and 80 x 67.20 x 3 percent.
  EXPECT_NEAR(g.scrapCost, 794 + 286.56 + 161.28, 1e-9);
  EXPECT_EQ(Hist(g, series::scrapHistory, 5), 1);
  EXPECT_EQ(Hist(g, series::unitScrapHistory, 5), 10);  // 1,241.84 over 121
  // The closing stocks come to 40,998 at the same unit costs, and the opening revaluation of 7,392
  // is taken off that.
  EXPECT_NEAR(g.inventoryValue, 40998 - 7392, 1e-9);
  EXPECT_EQ(Hist(g, series::inventoryValueHistory, 5), 33);
  EXPECT_NEAR(g.holdingCost, 33606 * 0.02, 1e-9);
}

TEST(StepFigures, CashForecastOfTheComingMonth) {
  GameRecord& g = AtMonthFive();
  const double receivables[4] = {1000, 2000, 3000, 0}, material[4] = {100, 200, 300, 0},
               advertising[4] = {10, 20, 30, 0}, stock[7] = {0, 1000, 800, 2000, 2500, 100, 150};
  for (int j = 0; j < 4; ++j) {
    g.receivableAge[j] = receivables[j];
    g.materialBillAge[j] = material[j];
    g.advertisingBillAge[j] = advertising[j];
  }
  for (int i = 0; i < 7; ++i) g.stock[i] = stock[i];
  g.loans = 120000;
  g.bookCash = 50000;
  // Interest on cash in the forecast is earned on this field, not on bookCash: 60,000 x 10 percent
  // / 12 x 0.9 = 450.
  g.cash = 60000;
  g.schedule[0][0] = 500;
  g.schedule[0][1] = 600;
  g.schedule[0][2] = g.schedule[0][3] = 3000;
  g.repeatOrders = 20;
  g.monthSeries[series::priceHistory][6] = 500;
  g.holdingCost = 1500;
  g.salesStaffSalaries = 7000;
  g.supplierSearchBudget = 400;
  g.marketResearchSpend = 900;
  g.promotionSpend = 600;
  RecomputeCashForecast(CurrentGame());
  EXPECT_DOUBLE_EQ(g.projectedDiscounts, 0);
  // The bills grow a month older first: 200 x 2 percent + 300 x 4 percent = 16 for materials, and
  // a tenth of that for advertising.
  EXPECT_NEAR(g.projectedPenalties, 17.6, 1e-9);
  EXPECT_EQ(+g.projectedOutput[0], 600);
  EXPECT_EQ(+g.projectedOutput[1], 2000);  // limited by material 1
  EXPECT_EQ(+g.projectedOutput[2], 100);   // limited by material 3
  EXPECT_EQ(+g.plannedSalesUnits, 520);    // the forecast and the waiting orders
  EXPECT_DOUBLE_EQ(g.projectedOvertimePay, 0);
  // The shortfall from half of capacity, 3,750 units a product, is paid: 3,150 x 12 + 1,750 x 9.60
  // + 3,650 x 7.20.
  EXPECT_NEAR(g.projectedIdlePay, 80880, 1e-9);
  // Collections 4,700; bills 677.60; loan interest 900 at this month's 9 %;
  // labour 27,120 and idle pay 80,880; commission 13,000; budgets 65,000;
  // holding, salaries and services 10,400; plant overhead 50,000; interest on
  // cash 450 at the coming month's 10 %.
  EXPECT_NEAR(g.projectedCashFlow, -242827.6, 1e-6);
}

TEST(StepFigures, RatingsAveragedOverTheirDelayedWindow) {
  GameRecord& g = AtMonthFive();
  // Uniqueness: 3 ratings from 2 months back; satisfaction: 3 from 1 back.
  for (int i = 0; i < 12; ++i) {
    g.recentUniquenessRatings[i] = static_cast<int16_t>(10 * (i + 1));
    g.recentSatisfactionRatings[i] = static_cast<int16_t>(5 + 10 * i);
    g.recentPricePointBonuses[i % 6] = 0;
  }
  g.monthSeries[series::priceHistory][5] = 495;
  const double term = QualityTerms(CurrentGame());  // nothing spent: this month rates 0
  // Only the entries the window can reach are shifted: five here, two of delay plus three
  // averaged. The new 0 goes in front, 50 drops out, and 60 onwards stays put. Satisfaction shifts
  // four and loses 35.
  const int uniqueness[12] = {0, 10, 20, 30, 40, 60, 70, 80, 90, 100, 110, 120};
  const int satisfaction[12] = {0, 5, 15, 25, 45, 55, 65, 75, 85, 95, 105, 115};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(+g.recentUniquenessRatings[i], uniqueness[i]) << i;
    EXPECT_EQ(+g.recentSatisfactionRatings[i], satisfaction[i]) << i;
  }
  EXPECT_EQ(Hist(g, series::uniquenessHistory, 5), 30);    // (20 + 30 + 40) / 3
  EXPECT_EQ(Hist(g, series::satisfactionHistory, 5), 15);  // (5 + 15 + 25) / 3
  EXPECT_NEAR(g.uniquenessTerm, 0.024, 1e-12);
  EXPECT_NEAR(g.satisfactionTerm, 0.012, 1e-12);
  EXPECT_NEAR(g.pricePointTerm, 0.04 / 3, 1e-12);  // the larger bonus, one month of three
  EXPECT_DOUBLE_EQ(g.breakthroughTerm, 0);
  EXPECT_NEAR(term, 0.024 + 0.012 + 0.04 / 3, 1e-12);
}

// Three months in a row that end with a deficit the bank will not cover end
// the course on the third, not before.
TEST(StepFigures, BankruptOnTheThirdMonthOfCrisis) {
  MakeTestCompany();
  GameRecord& g = CurrentGame().record;
  g.envParams[envParam::creditLimitPercent] = 0;  // no credit at all
  g.bookCash = g.cash = -5000000;
  // The deficit alone does not end the course: no month has yet closed in crisis.
  EXPECT_EQ(CourseStatusNow(CurrentGame()), CourseStatus::Running);
  for (int month = 1; month <= 3; ++month) {
    AdvanceMonth(CurrentGame());
    EXPECT_EQ(+g.crisisMonths, month);
    EXPECT_LT(g.bookCash, 0) << month;
    EXPECT_EQ(CourseStatusNow(CurrentGame()),
              month < 3 ? CourseStatus::Running : CourseStatus::Bankrupt)
        << month;
  }
  // With the crisis count cleared, a counter one past the last month is enough for the course to
  // be over.
  g.crisisMonths = 0;
  g.monthCounter = static_cast<int16_t>(g.endMonth + 1);
  EXPECT_EQ(CourseStatusNow(CurrentGame()), CourseStatus::Over);
}
