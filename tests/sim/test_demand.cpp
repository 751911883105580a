// The share of the market demand the company wins.
#include <gtest/gtest.h>

#include "data/rnd.h"
#include "sim/demand.h"
#include "sim/game.h"
#include "sim/memos.h"
#include "sim/run_state.h"
#include "sim/series.h"
#include "test_company.h"

// Checks the terms of the demand index one at a time, then the index itself. Each test rebuilds
// the company, overwrites inputs in the current game's record and compares the result with
// environment weights or figures worked out by hand. The functions also push into histories, queue
// memos and draw random numbers, so the order of calls inside a test matters.
TEST(PriceTerm, RawTermByPremium) {
  MakeTestCompanyAt(1);
  const double full = CurrentGame().record.envParams[envParam::priceWeight] /
                      100;  // thresholds scaled by 1 both ways
  // The term falls in steps, not in a line: a premium of 0.5 still earns the 12 parts of 25 that 0
  // earns, 25 earns a single part and 26 nothing.
  struct Case {
    double premium, term;
  } cases[] = {
      {0, full * 12 / 25},  // at the competitor's price: the first threshold not above 0
      {-36, full},           {-50, full},           {26, 0}, {30, 0}, {25, full * 1 / 25},
      {-35, full * 25 / 25}, {0.5, full * 12 / 25},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RawPriceTerm(CurrentGame(), c.premium), c.term) << c.premium;
}

TEST(PriceTerm, FirstMonthOfSessionFillsTheHistory) {
  MakeTestCompanyAt(5);
  CurrentGame().record.monthSeries[series::priceHistory][5] = 500;  // at the competitor's price
  double raw = RawPriceTerm(CurrentGame(), 0);
  EXPECT_DOUBLE_EQ(PriceTerm(CurrentGame()), raw);  // all six filled with the first raw term
  // 700 against 500 is a premium of 40 percent. The month is not moved on, so the second call
  // itself counts as a later month: its term goes in front and two copies of the first stay in the
  // window.
  CurrentGame().record.monthSeries[series::priceHistory][5] = 700;
  // Later months only push the new term in front: mean over three months.
  EXPECT_DOUBLE_EQ(PriceTerm(CurrentGame()), (RawPriceTerm(CurrentGame(), 40) + 2 * raw) / 3);
}

TEST(PricePointBonus, PriceEndings) {
  MakeTestCompanyAt(2);
  const double larger = CurrentGame().record.envParams[envParam::priceEndingWeight] / 100,
               smaller = CurrentGame().record.envParams[envParam::priceEndingSmallBonus] / 100;
  // The last two digits decide: 95, 90 and 99 earn the larger bonus and 45 the smaller, while 44
  // and 00 earn none.
  struct Case {
    int price;
    double bonus;
  } cases[] = {{495, larger}, {1990, larger}, {599, larger}, {545, smaller}, {500, 0}, {544, 0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(PricePointBonus(CurrentGame(), c.price), c.bonus) << c.price;
}

TEST(QualityTerms, BadPriceEndingQueuesPriceMemo) {
  MakeTestCompanyAt(20);
  CurrentGame().record.monthSeries[series::priceHistory][20] = 500;
  QualityTerms(CurrentGame());
  EXPECT_TRUE(Queued(25));
}

TEST(PremiumFactor, FallsWithThePremiumAndIsAveraged) {
  // Each whole percent of premium above 9 takes off 0.02: 600 against 500 is 20 percent, so 1 - 11
  // x 0.02 = 0.78. At 59 percent the factor reaches 0, and at 60 it stays there instead of going
  // negative.
  struct Case {
    int price;
    double v;
  } cases[] = {{545, 1.0},  {550, 0.98}, {795, 0.0}, {800, 0.0},
               {600, 0.78}, {549, 1.0},  {599, 0.80}};  // 9.8 and 19.8 percent count as 9 and 19
  for (const Case& c : cases) {
    MakeTestCompanyAt(1);  // the first month fills the history with the month's factor
    CurrentGame().record.monthSeries[series::priceHistory][1] = static_cast<int16_t>(c.price);
    EXPECT_NEAR(PremiumFactor(CurrentGame()), c.v, 1e-12) << c.price;
  }
  MakeTestCompanyAt(1);
  PremiumFactor(CurrentGame());  // 495 against 500: factor 1
  // The counter runs one ahead of the month being worked out, so 3 goes with the price of month 2.
  // At 800 the factor is 0, and the mean with two 1s from the filled history is 2/3.
  CurrentGame().record.monthCounter = 3;
  CurrentGame().record.monthSeries[series::priceHistory][2] = 800;
  EXPECT_NEAR(PremiumFactor(CurrentGame()), 2.0 / 3, 1e-12);
}

TEST(QualityTerms, FullSpendingRates99) {
  MakeTestCompanyAt(2);
  CurrentGame().record.orders = 1000;
  CurrentGame().record.monthSeries[series::priceHistory][2] = 500;
  CurrentGame().record.rdSpend = 500 * 1000 *
                                 CurrentGame().record.envParams[envParam::uniquenessTopSpend] /
                                 100;  // exactly at the threshold
  QualityTerms(CurrentGame());
  EXPECT_EQ(+CurrentGame().record.recentUniquenessRatings[0], 99);
}

TEST(ResearchTerm, CapReachedQueuesNoMemo) {
  MakeTestCompanyAt(2);
  CurrentGame().record.marketResearchExpense = 12000;
  CurrentGame().record.researchBoost =
      CurrentGame().record.envParams[envParam::marketResearchWeight] / 100;
  CurrentGame().record.envParams[envParam::marketResearchOdds] =
      1;  // the gain would come every month
  ResearchTerm(CurrentGame());
  // The capped call comes first because nothing between the two calls clears the memo queue; after
  // the other one, memo 32 would already be there.
  EXPECT_FALSE(Queued(32));
  CurrentGame().record.researchBoost = 0;
  ResearchTerm(CurrentGame());
  EXPECT_TRUE(Queued(32));
  EXPECT_LE(+CurrentGame().record.researchBoost,
            +CurrentGame().record.envParams[envParam::marketResearchWeight] / 100);
}

TEST(AdvertisingTerm, InProportionUpToTheFullLevel) {
  // The market is worth 500 x 30,000 = 15,000,000 and the full level is 5 percent of it. 375,000
  // is 2.5 percent, exactly half, and queues no memo; 800,000 is 5.33 percent and earns the full
  // 0.08.
  struct Case {
    double advertising;
    bool memo;  // below half of the full level
  } cases[] = {{1000, true}, {9000, true}, {375000, false}, {600000, false}, {800000, false}};
  for (const Case& c : cases) {
    MakeTestCompanyAt(10);
    CurrentGame().record.advertisingExpense = c.advertising;
    // Mean of three months in percent of the market's value at the competitor's price.
    const double x = (c.advertising + c.advertising + c.advertising) / 3 / (500.0 * 30000) * 100;
    const double term = x > 5 ? 8.0 / 100 : 8.0 / 100 * x / 5;
    EXPECT_EQ(AdvertisingTerm(CurrentGame()), term) << c.advertising;
    EXPECT_EQ(Queued(24), c.memo) << c.advertising;
  }
}

TEST(PromotionTerm, NoPromotionNoDraw) {
  MakeTestCompanyAt(2);
  CurrentGame().record.promotionExpense = 0;
  uint32_t seed = CurrentGame().random.State();
  EXPECT_DOUBLE_EQ(PromotionTerm(CurrentGame()), 0);
  EXPECT_EQ(CurrentGame().random.State(), seed);
  CurrentGame().record.promotionExpense = 20000;
  double s = PromotionTerm(CurrentGame());
  EXPECT_NE(CurrentGame().random.State(), seed);
  EXPECT_GT(s, 0);
  EXPECT_LE(s, +CurrentGame().record.envParams[envParam::promotionWeight] / 100);
}

TEST(DemandIndex, NeverAboveHalfTheMarket) {
  MakeTestCompanyAt(1);
  CurrentGame().record.advertisingExpense = 1e9;
  CurrentGame().record.rdSpend = CurrentGame().record.qualitySpend =
      CurrentGame().record.techSpend = 1e9;
  CurrentGame().record.promotionExpense = 1;
  CurrentGame().record.marketResearchExpense = 1;
  CurrentGame().record.monthSeries[series::priceHistory][1] = 199;
  double index = DemandIndex(CurrentGame());
  EXPECT_GT(index, 0.3);
  EXPECT_LE(index, 0.5 + 1e-12);
  EXPECT_DOUBLE_EQ(CurrentGame().record.demandIndex, index);
}

TEST(DemandIndex, ZeroCompetitorPriceAndDemandStayFinite) {
  MakeTestCompanyAt(3);
  // The premium and the market's value are built on these series, so zeros reach the divisors;
  // isfinite rejects both an infinity and a NaN.
  FillSeries(series::competitorPriceHistory, 0);
  FillSeries(series::marketDemandHistory, 0);
  CurrentGame().record.orders = 0;
  EXPECT_TRUE(std::isfinite(DemandIndex(CurrentGame())));
}
