// Whole months through the driver: bookkeeping rules, the last month of a
// course, the end-of-month displays and repeatable results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "data/rnd.h"
#include "sim/cash_forecast.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "sim/series.h"
#include "test_company.h"

// These tests run the monthly driver on a new company and compare the record afterwards, then
// check the end-of-month displays and the cash forecast by themselves. The counter starts at 1,
// and AdvanceMonth works on the month it shows and leaves it one higher, so the finished month's
// figures are at element counter - 1. Random draws come from one seeded sequence, which makes the
// number of draws as much a part of the result as the figures.
TEST(AdvanceMonth, FirstMonthOpensTheBooks) {
  MakeTestCompany();
  // The first month must overwrite this 1 with its own price, since element 2 is where the second
  // month finds its starting price.
  CurrentGame().record.monthSeries[series::priceHistory][2] = 1;  // a stale next-month price
  AdvanceMonth(CurrentGame());
  EXPECT_EQ(+CurrentGame().record.monthCounter, 2);
  EXPECT_NEAR(CurrentGame().record.retainedEarnings, CurrentGame().record.netProfit, 1e-6);
  EXPECT_DOUBLE_EQ(CurrentGame().record.ytd[ytdLine::revenue], CurrentGame().record.revenue);
  EXPECT_DOUBLE_EQ(CurrentGame().record.profitYtd, CurrentGame().record.netProfit);
  EXPECT_EQ(Hist(CurrentGame().record, series::priceHistory, 2),
            Hist(CurrentGame().record, series::priceHistory, 1));
}

// Thirty months cross two year ends, so the booked and working figures are also compared right
// after the yearly restart.
TEST(AdvanceMonth, BookedFiguresBecomeTheWorkingValues) {
  MakeTestCompany();
  for (int month = 1; month <= 30; ++month) {
    AdvanceMonth(CurrentGame());
    EXPECT_DOUBLE_EQ(CurrentGame().record.cash, CurrentGame().record.bookCash);
    EXPECT_DOUBLE_EQ(CurrentGame().record.loans, CurrentGame().record.bookLoans);
    EXPECT_DOUBLE_EQ(CurrentGame().record.fixedAssets, CurrentGame().record.bookFixedAssets);
    EXPECT_DOUBLE_EQ(CurrentGame().record.loanRepayments, 0);
  }
}

TEST(AdvanceMonth, YearToDateRestartsEveryTwelveMonths) {
  MakeTestCompany();
  for (int month = 1; month <= 13; ++month) AdvanceMonth(CurrentGame());  // month 13 opens a year
  // Had the totals not restarted, they would hold thirteen months here instead of the thirteenth
  // alone.
  EXPECT_DOUBLE_EQ(CurrentGame().record.ytd[ytdLine::revenue], CurrentGame().record.revenue);
  EXPECT_DOUBLE_EQ(CurrentGame().record.ytd[ytdLine::researchSpend], CurrentGame().record.rdSpend);
}

TEST(AdvanceMonth, LastMonthWritesNothingPastTheSeries) {
  MakeTestCompany();
  for (int month = 1; month <= 71; ++month) AdvanceMonth(CurrentGame());
  // The byte after the price series is element 0 of the advertising series.
  int16_t next = CurrentGame().record.monthSeries[series::advertisingHistory][0] = 1234;
  GameRecord before;
  // The snapshot is taken after the marker is set and before the last month runs, so any change to
  // an element 0 shows up against it.
  std::memcpy(&before, &CurrentGame().record, sizeof before);
  AdvanceMonth(CurrentGame());  // month 72, the last one
  EXPECT_EQ(+CurrentGame().record.monthCounter, 73);
  EXPECT_EQ(+CurrentGame().record.monthSeries[series::advertisingHistory][0], next);
  for (int s = 0; s < series::kCount; ++s)
    EXPECT_EQ(+CurrentGame().record.monthSeries[s][0], before.monthSeries[s][0]) << "series " << s;
  // The forecast looks a month ahead, and must still give a finite number when the course has no
  // month left.
  EXPECT_TRUE(std::isfinite(CurrentGame().record.projectedCashFlow));
}

TEST(AdvanceMonth, QuietMonthLeavesTheQueueEmpty) {
  MakeTestCompany();
  AdvanceMonth(CurrentGame());
  int n = 0;
  while (n < 20 && CurrentGame().record.memoQueue[n] != -1) ++n;
  // The loop above stops at the first empty slot; every slot from there on must be empty too, so a
  // reader may stop at the first -1.
  for (int i = n; i < 20; ++i) EXPECT_EQ(+CurrentGame().record.memoQueue[i], -1);
  EXPECT_EQ(+CurrentGame().record.memoQueue[19], -1);
}

// Both runs start from seed 99 and play the whole course. The first record is copied out because
// the second run rebuilds the same CurrentGame. Comparing raw bytes covers each field without
// listing them, so a single differing draw or an uninitialized value can show up.
TEST(AdvanceMonth, SameStartSameRecord) {
  std::vector<unsigned char> first(sizeof(GameRecord));
  for (int run = 0; run < 2; ++run) {
    MakeTestCompany(99);
    for (int month = 1; month <= 72; ++month) AdvanceMonth(CurrentGame());
    if (run == 0)
      std::memcpy(first.data(), &CurrentGame().record, sizeof CurrentGame().record);
    else
      EXPECT_EQ(std::memcmp(first.data(), &CurrentGame().record, sizeof CurrentGame().record), 0);
  }
}

TEST(AdvanceMonth, WarmUpShowsHistoryAfterEveryTwelfthMonth) {
  // A static variable can be used in the lambda without a capture. It is set to zero separately
  // because its initializer runs once per process, even if the test is repeated.
  static int shown = 0;
  shown = 0;
  MakeTestCompany();
  CurrentGame().record.startMonth = 26;
  CurrentGame().record.monthCounter = 0;
  RunWarmUp(CurrentGame(), [] { ++shown; });
  EXPECT_EQ(+CurrentGame().record.monthCounter, 26);
  // Of the 26 warm-up months, the 12th and the 24th end a year, which makes two displays.
  EXPECT_EQ(shown, 2);
}

// Every draw of a month happens only under its condition: the count of draws
// decides the sequence of every later month.
TEST(AdvanceMonth, DrawsOnlyWhatTheMonthCallsFor) {
  // The market-research draw is in every count. A fault adds the odds, the memo and the line,
  // giving 4; a failed delivery adds the odds and the material, giving 3; a found supplier adds
  // the odds, the material and the cut, giving 4; a promotion adds two, giving 3.
  struct Case {
    const char* what;
    double techBudget, payablesDays, supplierSearch, promotion;
    int draws;
  } cases[] = {
      {"quiet month: the market-research odds only", 1e6, 30, 0, 0, 1},
      {"equipment fault: memo and stopped line", 0, 30, 0, 0, 4},
      {"failed delivery at 90 days: the material", 1e6, 90, 0, 0, 3},
      {"supplier found: material and price cut", 1e6, 30, 1, 0, 4},
      {"promotion: memo chance and its effect", 1e6, 30, 0, 20000, 3},
  };
  for (const Case& c : cases) {
    const int seed = 321;
    MakeTestCompany(seed);
    GameRecord& g = CurrentGame().record;
    g.monthCounter = 11;
    FillSeries(series::uniquenessHistory, 0);      // no breakthrough chance
    g.orders = 1000;                               // expected revenue 495 000
    CurrentGame().run.competitorThreshold = 0.05;  // a steady competitor keeps its price
    g.envParams[envParam::breakdownOdds] = g.envParams[envParam::deliveryFailureOdds] =
        g.envParams[envParam::supplierSearchOdds] = 1;   // every exposure hits
    g.envParams[envParam::memoReserveMultiplier] = 100;  // no reserve-stock memo draw
    g.commissionRate = 0;                                // no sales-force memo draw
    g.techBudget = c.techBudget;
    g.payablesDays = c.payablesDays;
    g.supplierSearch = c.supplierSearch;
    g.promotionSpend = c.promotion;
    AdvanceMonth(CurrentGame());
    // The draws are counted through the generator's state: after restarting from the same seed,
    // the expected number of draws must lead to the same state. The range given to those draws
    // doesn't matter, just how many there are. A draw added to or removed from the month makes the
    // states differ.
    const uint32_t after = CurrentGame().random.State();
    CurrentGame().random.Draw(0, seed);
    for (int i = 0; i < c.draws; ++i) CurrentGame().random.Draw(1, 2);
    EXPECT_EQ(CurrentGame().random.State(), after) << c.what;
  }
}

TEST(AdvanceMonth, AbsurdWholeNumbersOfTheEnvironmentStayHarmless) {
  // Odds, steps and months averaged that no 16-bit number can hold.
  for (double v : {1e12, -1e12, 0.0}) {
    MakeTestCompany();
    GameRecord& g = CurrentGame().record;
    for (int k : {2, 6, 8, 11, 12, 15, 16, 20, 22, 24, 27, 30, 33}) g.envParams[k] = v;
    // Supplier search, promotion and market research are switched on and technology is left
    // unfunded so that the months actually use the odds set above. Zero is among the values
    // because odds and averaging lengths may end up as divisors.
    g.supplierSearch = 1;
    g.promotionSpend = 20000;
    g.marketResearchSpend = 12000;
    g.techBudget = 0;
    for (int month = 1; month <= 3; ++month) AdvanceMonth(CurrentGame());
    EXPECT_TRUE(std::isfinite(g.demandIndex)) << v;
    EXPECT_TRUE(std::isfinite(g.projectedCashFlow)) << v;
    EXPECT_GE(g.orders, 0) << v;
  }
}

// Each case turns on at most one switch, so a display that appears can be traced to it. The first
// case has a shortage and waiting memos but no switch, and shows nothing. The last has its switch
// on at counter 73, after month 72, and shows nothing either.
TEST(EndOfMonthDisplays, SwitchesChooseWhatIsShown) {
  struct Case {
    int switchOn;  // envParams element set to 1, or 0 for none
    int16_t month;
    bool shortage;
    std::vector<int> shown;  // memo codes shown, or -3..-6 for the other displays
  } cases[] = {
      {0, 4, true, {}},       {51, 4, false, {3}},  // urgent memos only
      {52, 4, false, {0, 4}},                       // the others
      {53, 4, false, {-3}},                         // a quarter's first month
      {53, 5, false, {}},     {54, 7, false, {-4}}, {55, 10, false, {-5}},
      {56, 5, true, {-6}},    {56, 5, false, {}},   {51, 73, false, {}},  // the course is over
  };
  for (const Case& c : cases) {
    MakeTestCompany();
    if (c.switchOn) CurrentGame().record.envParams[c.switchOn] = 1;
    CurrentGame().record.monthCounter = c.month;
    for (int i = 0; i < 20; ++i) CurrentGame().record.memoQueue[i] = -1;
    // Memos 0, 3 and 4 wait in that order and just 3 is urgent, so switch 51 shows 3 and switch 52
    // shows 0 and then 4, in queue order.
    CurrentGame().record.memoQueue[0] = 0;
    CurrentGame().record.memoQueue[1] = 3;
    CurrentGame().record.memoQueue[2] = 4;
    for (int i = 0; i < 7; ++i)
      CurrentGame().record.planned[i] = CurrentGame().record.actual[i] = 10;
    // Plan and output are both 10 everywhere, which is no shortage; setting one output to 0
    // creates one.
    if (c.shortage) CurrentGame().record.actual[4] = 0;
    std::vector<int> shown;
    EndOfMonthActions actions;
    actions.isUrgent = [](int memo) { return memo == 3; };
    actions.showMemo = [&](int memo) { shown.push_back(memo); };
    actions.showDemandGraph = [&] { shown.push_back(-3); };
    actions.showStatements = [&] { shown.push_back(-4); };
    actions.showCostReports = [&] { shown.push_back(-5); };
    actions.showShortages = [&] { shown.push_back(-6); };
    // The result tells the caller whether anything was displayed, so it must be true exactly when
    // the list is not empty.
    EXPECT_EQ(EndOfMonthDisplays(CurrentGame(), actions), !c.shown.empty())
        << c.switchOn << "/" << c.month;
    EXPECT_EQ(shown, c.shown) << c.switchOn << "/" << c.month;
  }
}

TEST(RecomputeCashForecast, PaymentPeriodAndInterestOnCash) {
  MakeTestCompany();
  AdvanceMonth(CurrentGame());
  AdvanceMonth(CurrentGame());
  CurrentGame().record.payablesDays = 90;
  RecomputeCashForecast(CurrentGame());
  double slow = CurrentGame().record.projectedCashFlow;
  CurrentGame().record.payablesDays = 30;
  RecomputeCashForecast(CurrentGame());
  // At 30 days the forecast pays this month's bills and last month's, the latter with a penalty;
  // at 90 days it pays neither yet. With bills of 50 and 100 and a penalty rate of 0.02, the slow
  // forecast is higher by 100 * 1.02 + 50 = 152.
  double b1 = CurrentGame().record.materialBillAge[1] + CurrentGame().record.advertisingBillAge[1];
  double b0 = CurrentGame().record.materialBillAge[0] + CurrentGame().record.advertisingBillAge[0];
  EXPECT_NEAR(slow - CurrentGame().record.projectedCashFlow,
              b1 * (1 + CurrentGame().record.latePenaltyRate) + b0, 1e-6);

  double withInterest = CurrentGame().record.projectedCashFlow;
  CurrentGame().record.bookCash = 0;  // no interest on cash, whatever the working cash
  RecomputeCashForecast(CurrentGame());
  EXPECT_LT(+CurrentGame().record.projectedCashFlow, withInterest);
  EXPECT_GT(MonthlyFixedCosts(CurrentGame(), false), 0);
}

TEST(RecomputeCashForecast, NoSemiFinishedStockNoOutput) {
  MakeTestCompany();
  AdvanceMonth(CurrentGame());
  // Emptying one of the two assembly inputs is enough to stop output. Finished stock and waiting
  // orders are cleared as well, so that nothing is left to sell.
  CurrentGame().record.stock[1] = 0;
  CurrentGame().record.stock[0] = 0;
  CurrentGame().record.repeatOrders = 0;
  RecomputeCashForecast(CurrentGame());
  EXPECT_EQ(+CurrentGame().record.projectedOutput[0], 0);
  EXPECT_EQ(+CurrentGame().record.plannedSalesUnits, 0);
}

TEST(RecomputeCashForecast, LargerDiscountSpeedsCollectionsAndCostsItsRate) {
  MakeTestCompany();
  CurrentGame().record.monthCounter = 2;  // latest GNP 1300: collection rate 0.5
  CurrentGame().record.receivableAge[0] = 1000;
  CurrentGame().record.receivableAge[1] = 0;
  CurrentGame().record.receivableAge[2] = 0;
  CurrentGame().record.receivablesDiscount = CurrentGame().record.discountOption2;
  RecomputeCashForecast(CurrentGame());
  // The larger discount speeds up the 0.5 rate by 1.3, so 650 of the 1000 come in. The discount is
  // charged on those 650, not on the whole amount owed; the other ages are zero to keep the sum
  // plain.
  const double collections = 0.5 * 1.3 * 1000;
  EXPECT_NEAR(CurrentGame().record.projectedDiscounts,
              collections * CurrentGame().record.discountOption2, 1e-9);
}
