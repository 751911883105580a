// The environment's effects before demand: competitor's price, suppliers,
// technology, quality and supply risk.
#include <gtest/gtest.h>

#include <vector>

#include "data/rnd.h"
#include "sim/events.h"
#include "sim/game.h"
#include "sim/run_state.h"
#include "sim/series.h"
#include "test_company.h"

namespace {
// Sets a few spending, odds or history figures and checks what each step then writes back. AtMonth
// rebuilds the company, so a test has to change its inputs after that call. Odds are set to 1 to
// make a chance event certain; where the step still picks at random, the test accepts any
// permitted outcome.
void AtMonth(int m) {
  MakeTestCompanyAt(m);
  for (int i = 0; i < 39; ++i) CurrentGame().record.memoLastMonth[i] = 0;
  CurrentGame().record.orders = 1000;  // expected revenue 495 000 at the test price
}
}  // namespace

TEST(CompetitorPriceStep, FollowsOnlyMovesBeyondTheThreshold) {
  // The threshold is a share of last month's price and works both ways: 525 is 25/500 = 0.05 away
  // and is followed, 480 is only 0.04 away and goes back to 500.
  struct Case {
    int16_t before, generated;
    double threshold;
    int16_t price;
  } cases[] = {
      {500, 500, 0.0, 500},   // equal prices never change anything
      {500, 510, 0.05, 500},  // a small move is ignored
      {500, 525, 0.05, 525},  // exactly the threshold is followed
      {500, 470, 0.05, 470}, {500, 480, 0.05, 500},
  };
  for (const Case& c : cases) {
    AtMonth(10);
    CurrentGame().record.monthSeries[series::competitorPriceHistory][9] = c.before;
    CurrentGame().record.monthSeries[series::competitorPriceHistory][10] = c.generated;
    CurrentGame().run.competitorThreshold = c.threshold;
    CompetitorPriceStep(CurrentGame());
    EXPECT_EQ(Hist(CurrentGame().record, series::competitorPriceHistory, 10), c.price)
        << c.generated;
  }
}

TEST(SupplierSearchStep, CheaperFromThisMonthOn) {
  AtMonth(20);
  CurrentGame().record.supplierSearch = 1;
  CurrentGame().record.envParams[envParam::supplierSearchOdds] = 1;  // always found
  SupplierSearchStep(CurrentGame());
  const int material = static_cast<int>(CurrentGame().record.newSupplierMaterial);
  ASSERT_GE(material, 1);
  ASSERT_LE(material, 4);
  const int s = MaterialPriceSeries(material);
  const int16_t old = Hist(CurrentGame().record, s, 19);
  EXPECT_LT(Hist(CurrentGame().record, s, 20), old);
  // Month 72 already holds the new price, since the step writes it ahead instead of applying it
  // month by month.
  EXPECT_EQ(Hist(CurrentGame().record, s, 72), Hist(CurrentGame().record, s, 20));
  // At most 32 percent comes off, and the cast drops the fraction: from 40 the lowest price
  // allowed is 27, not 27.2.
  EXPECT_GE(Hist(CurrentGame().record, s, 20), static_cast<int16_t>(old * 0.68));
  EXPECT_TRUE(Queued(34));
}

TEST(TechnologyStep, HoursFallFromTheThirdMonth) {
  for (int m : {1, 2}) {
    AtMonth(m);
    CurrentGame().record.techSpend = 1e6;  // far above the threshold
    double before = CurrentGame().record.hoursFinal;
    EXPECT_FALSE(TechnologyStep(CurrentGame()));
    // Month 1 leaves the hours alone; month 2 takes off 0.46 percent.
    EXPECT_EQ(+CurrentGame().record.hoursFinal, m == 1 ? before : before * 0.9954) << m;
  }
}

TEST(TechnologyStep, NeglectRisksFaults) {
  AtMonth(5);
  CurrentGame().record.techSpend = 0;
  CurrentGame().record.envParams[envParam::breakdownOdds] = 1;  // a fault every time
  EXPECT_TRUE(TechnologyStep(CurrentGame()));
  EXPECT_TRUE(Queued(13) || Queued(14));
}

TEST(QualityStep, YieldsMoveWithSpendingAndStopBelowOne) {
  // High spending multiplies the yield by 1.001, no spending by 0.998. The cap acts on the result:
  // 0.9985 x 1.001 is about 0.9995 and is cut to 0.999.
  struct Case {
    int month;
    double spend, yieldBefore, yieldAfter;
  } cases[] = {
      {5, 1e6, 0.9985, 0.999},  // capped
      {5, 1e6, 0.95, 0.95 * 1.001},
      {5, 0, 0.95, 0.95 * 0.998},
      {1, 0, 0.95, 0.95},  // nothing in the first month
  };
  for (const Case& c : cases) {
    AtMonth(c.month);
    CurrentGame().record.qualitySpend = c.spend;
    CurrentGame().record.techSpend = 0;
    CurrentGame().record.yield[1] = c.yieldBefore;
    QualityStep(CurrentGame());
    EXPECT_DOUBLE_EQ(CurrentGame().record.yield[1], c.yieldAfter)
        << c.spend << " month " << c.month;
  }
}

TEST(SupplyRiskStep, SlowPaymentRisksDeliveriesWhateverTheQuality) {
  // Payment after 90 days leads to memo 12, and no quality spending to memo 11. With both, either
  // may come, so the loop below is content with one of the listed codes.
  struct Case {
    double days, qualitySpend;
    bool fault;
    std::vector<int> memos;
  } cases[] = {
      {90, 1e6, true, {12}},
      {90, 0, true, {11, 12}},  // one of the two at random
      {30, 0, true, {11}},
      {30, 1e6, false, {}},
  };
  for (const Case& c : cases) {
    AtMonth(5);
    CurrentGame().record.payablesDays = c.days;
    CurrentGame().record.qualitySpend = c.qualitySpend;
    CurrentGame().record.envParams[envParam::deliveryFailureOdds] =
        1;  // a failure whenever exposed
    EXPECT_EQ(SupplyRiskStep(CurrentGame()), c.fault) << c.days << "/" << c.qualitySpend;
    bool any = false;
    for (int code : c.memos) any |= Queued(code);
    EXPECT_EQ(any, !c.memos.empty());
  }
}
