/*
 * Turns the month's prices and spending into a fraction of the market demand. Spending feeds short
 * histories in the game record, and averaging them lets a decision act over several months.
 * DemandIndex multiplies the sum of the advertising, quality, research and promotion terms by the
 * premium factor and adds the price term outside it. The term functions shift these histories or
 * draw random numbers, so they belong in one pass a month, after monthCounter has moved on and
 * while record.orders still holds last month's orders.
 */
#include "sim/demand.h"

#include <cmath>

#include "data/rnd.h"
#include "sim/game.h"
#include "sim/memos.h"
#include "sim/run_state.h"
#include "sim/series.h"

namespace {
// Price premium thresholds in percent, from the dearest step to the cheapest.
constexpr double kPriceSteps[26] = {26, 22, 19, 16, 13, 11, 9,  7,   5,   3,   2,   1,   0,
                                    -1, -2, -3, -4, -5, -7, -9, -11, -14, -18, -23, -29, -36};

int Month(Game& game) { return game.record.monthCounter - 1; }
bool FirstMonth(Game& game) { return Month(game) == 1; }
double Price(Game& game) { return Hist(game.record, series::priceHistory, Month(game)); }
double CompetitorPrice(Game& game) {
  return Hist(game.record, series::competitorPriceHistory, Month(game));
}
double MarketDemand(Game& game) {
  return Hist(game.record, series::marketDemandHistory, Month(game));
}
// Months averaged, kept inside the history that holds them (1 to `limit`).
int WindowOf(double envValue, int limit) {
  int n = WholeOf(envValue);
  return n < 1 ? 1 : (n > limit ? limit : n);
}

// Revenue the month can expect, the base of the spending ratios.
double ExpectedRevenue(Game& game) {
  // Market share is stored in hundredths of a percent, so 2500 means a quarter of demand and the
  // division by 10000 makes it a fraction.
  if (FirstMonth(game))
    return MarketDemand(game) * Price(game) * Hist(game.record, series::marketShareHistory, 1) /
           10000.0;
  return Price(game) * game.record.orders;
}

// Thresholds fall as i grows, provided both scales are positive; the search in RawPriceTerm
// depends on that order.
double Threshold(Game& game, int i) {
  if (i < 12) return kPriceSteps[i] * game.record.envParams[envParam::priceAboveScale];
  if (i == 12) return 0.0;
  return kPriceSteps[i] * game.record.envParams[envParam::priceBelowScale];
}

// One of the two rating histories (uniqueness or satisfaction): the month's
// rating goes in front, the series gets the mean of a delayed window.
struct RatingRule {
  int seriesIndex;
  int countParam, delayParam, fullParam, weightParam;
};

int16_t RatingAt(Game& game, const RatingRule& r, int i) {
  return r.seriesIndex == series::uniquenessHistory ? game.record.recentUniquenessRatings[i]
                                                    : game.record.recentSatisfactionRatings[i];
}
void SetRating(Game& game, const RatingRule& r, int i, int16_t v) {
  if (r.seriesIndex == series::uniquenessHistory)
    game.record.recentUniquenessRatings[i] = v;
  else
    game.record.recentSatisfactionRatings[i] = v;
}

// Rates the month's spending and returns the weighted term of the averaged rating.
double RatingTerm(Game& game, const RatingRule& r, double spend) {
  GameRecord& g = game.record;
  const int m = Month(game);
  // n is the number of months averaged and d how many of the newest are skipped: n = 3 and d = 2
  // average entries 2 to 4.
  double n = g.envParams[r.countParam], d = g.envParams[r.delayParam];
  // The delayed window stays inside the twelve months kept.
  int last = WholeOf(n + d - 1);
  if (last > 11) last = 11;
  for (int i = last; i >= 1; --i) SetRating(game, r, i, RatingAt(game, r, i - 1));
  double x = RatioOrZero(spend, ExpectedRevenue(game)) * 100.0;
  double full = g.envParams[r.fullParam];
  // Spending at half the full level stores 50, while reaching the full level stores 99 rather than
  // 100.
  SetRating(game, r, 0, x >= full ? 99 : StoreInt16(RealDiv(x, full) * 100.0));
  int from = WholeOf(d), to = WholeOf(d + n - 1);
  if (from < 0) from = 0;
  if (to > 11) to = 11;
  int sum = 0;
  for (int i = from; i <= to; ++i) sum += RatingAt(game, r, i);
  SetHist(g, r.seriesIndex, m, RealDiv(sum, n));
  // Rating and weight are both percentages, so a mean of 50 with weight 20 gives 50 / 10000 * 20 =
  // 0.1.
  return Hist(g, r.seriesIndex, m) / 10000.0 * g.envParams[r.weightParam];
}
}  // namespace

double PricePointBonus(Game& game, int p) {
  const GameRecord& g = game.record;
  // Endings 90 to 99 of a hundred and the last fifty below a multiple of 500 earn the full bonus,
  // so 195 and 470 do; 145 earns the small one below.
  if (p % 500 > 449 || p % 100 > 89) return g.envParams[envParam::priceEndingWeight] / 100.0;
  if (p % 50 > 44) return g.envParams[envParam::priceEndingSmallBonus] / 100.0;
  return 0.0;
}

namespace {
// Repeats the tests of PricePointBonus and must change with them; testing for a zero bonus instead
// would fail if a weight parameter were 0.
bool PriceEndsWell(int p) { return p % 500 > 449 || p % 100 > 89 || p % 50 > 44; }
}  // namespace

double RawPriceTerm(Game& game, double d) {
  const double full = game.record.envParams[envParam::priceWeight];
  if (d >= Threshold(game, 0)) return 0.0;
  if (d <= Threshold(game, 25)) return full / 100.0;
  // Finds the first threshold not above d. With both scales 1, d = 0 stops at i = 12 and earns
  // 12/25 of the weight; below threshold 24 the loop ends at 25, the full weight.
  int i = 1;
  while (i <= 24 && Threshold(game, i) > d) ++i;
  return full * i / 25.0 / 100.0;
}

double AdvertisingTerm(Game& game) {
  GameRecord& g = game.record;
  // The first call fills the whole window with the current spending, so the average doesn't start
  // from empty months.
  if (g.recentAdvertisingReady == 0) {
    g.recentAdvertisingReady = 1;
    for (int i = 0; i < 6; ++i) g.recentAdvertising[i] = g.advertisingExpense;
  }
  for (int i = 5; i >= 1; --i) g.recentAdvertising[i] = g.recentAdvertising[i - 1];
  g.recentAdvertising[0] = g.advertisingExpense;
  const int n = WindowOf(g.envParams[envParam::advertisingMonths], 6);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += g.recentAdvertising[i];
  // Advertising in percent of the market's value at the competitor's price.
  double x = RatioOrZero(sum / n, CompetitorPrice(game) * MarketDemand(game)) * 100.0;
  if (x < g.envParams[envParam::advertisingFullEffect] *
              g.envParams[envParam::memoAdvertisingBelowPercent])
    PostMemo(game, memo::MoreAdvertising);
  // Below the full level the term grows in proportion to the advertising.
  double weight = g.envParams[envParam::advertisingWeight] / 100.0;
  g.advertisingTerm = x > g.envParams[envParam::advertisingFullEffect]
                          ? weight
                          : RealDiv(weight * x, g.envParams[envParam::advertisingFullEffect]);
  return g.advertisingTerm;
}

double QualityTerms(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  // RatingTerm overwrites the month's series value, so the starting ratings must be read from it
  // first.
  if (FirstMonth(game)) {
    for (int i = 0; i < 12; ++i) {
      g.recentUniquenessRatings[i] = Hist(g, series::uniquenessHistory, m);
      g.recentSatisfactionRatings[i] = Hist(g, series::satisfactionHistory, m);
    }
  }
  // Uniqueness follows R&D spending, satisfaction quality and a third of technology.
  g.uniquenessTerm = RatingTerm(game, {series::uniquenessHistory, 15, 16, 17, 14}, g.rdSpend);
  // The literals index envParams in the order of the RatingRule fields: months averaged, delay,
  // full level, weight.
  g.satisfactionTerm = RatingTerm(game, {series::satisfactionHistory, 11, 12, 13, 10},
                                  g.techSpend / 3 + g.qualitySpend);

  // A price that ends well (…95, …99, …45) sells better.
  const int wholePrice = static_cast<int>(Price(game));
  double bonus = PricePointBonus(game, wholePrice);
  if (!PriceEndsWell(wholePrice)) PostMemo(game, memo::SellingPrice);
  if (FirstMonth(game))
    for (int i = 0; i < 6; ++i) g.recentPricePointBonuses[i] = bonus;
  const int n = WindowOf(g.envParams[envParam::priceEndingMonths], 6);
  for (int i = n - 1; i >= 1; --i) g.recentPricePointBonuses[i] = g.recentPricePointBonuses[i - 1];
  g.recentPricePointBonuses[0] = bonus;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += g.recentPricePointBonuses[i];
  g.pricePointTerm = sum / n;

  // A unique enough product may make a technical breakthrough.
  const double cap = g.envParams[envParam::breakthroughWeight] / 100.0;
  double before = g.breakthrough;
  // The uniqueness read here is the one RatingTerm has just stored. The odds are drawn only above
  // the threshold, yet before the cap is compared, so a breakthrough already at its cap still uses
  // up a draw.
  if (Hist(g, series::uniquenessHistory, m) > g.envParams[envParam::breakthroughUniqueness] &&
      game.random.Draw(1, WholeOf(g.envParams[envParam::breakthroughOdds])) == 1 &&
      cap > g.breakthrough) {
    // A success adds a drawn percentage of the cap: with cap 0.2, a draw of 50 adds 0.1. The gain
    // stays in the record for later months.
    double b = g.breakthrough + cap * game.random.Draw(15, 70) / 100.0;
    g.breakthrough = b > cap ? cap : b;
    if (g.breakthrough != before) PostMemo(game, memo::Breakthrough);
  }
  g.breakthroughTerm = g.breakthrough;
  return g.uniquenessTerm + g.satisfactionTerm + g.pricePointTerm + g.breakthrough;
}

double ResearchTerm(Game& game) {
  GameRecord& g = game.record;
  const double cap = g.envParams[envParam::marketResearchWeight] / 100.0;
  double before = g.researchBoost;
  // The odds are drawn every month, bought research or not.
  if (game.random.Draw(1, WholeOf(g.envParams[envParam::marketResearchOdds])) == 1 &&
      cap > g.researchBoost && g.marketResearchExpense > 0) {
    double b = g.researchBoost + cap * game.random.Draw(15, 50) / 100.0;
    g.researchBoost = b > cap ? cap : b;
    if (g.researchBoost != before) PostMemo(game, memo::MarketResearchResults);
  }
  // The boost outlasts the spending: a month without research still returns what earlier successes
  // built up.
  return g.researchBoost;
}

double PromotionTerm(Game& game) {
  const GameRecord& g = game.record;
  if (!(g.promotionExpense > 0)) return 0.0;
  if (game.random.Draw(1, 3) == 1) PostMemo(game, memo::PromotionResults);
  double steps = g.envParams[envParam::promotionSteps];
  return RealDiv(game.random.Draw(1, WholeOf(steps)), steps) *
         g.envParams[envParam::promotionWeight] / 100.0;
}

double PremiumFactor(Game& game) {
  GameRecord& g = game.record;
  double c = CompetitorPrice(game);
  double d = c == 0.0 ? 0.0 : std::trunc(Price(game) * 100.0 / c - 100.0);
  // Far above the competitor the price premium kills the other influences.
  double v;
  // Between the limits the factor falls by 0.02 a percent: 0.98 at 10, 0.58 at 30, 0 from 59 on.
  if (d < 10)
    v = 1.0;
  else if (d > 60)
    v = 0.0;
  else
    v = (118 - 2 * d) / 100.0 < 0 ? 0.0 : (118 - 2 * d) / 100.0;
  if (FirstMonth(game))
    for (int i = 0; i < 4; ++i) g.recentPremiumFactors[i] = v;
  g.recentPremiumFactors[2] = g.recentPremiumFactors[1];
  g.recentPremiumFactors[1] = g.recentPremiumFactors[0];
  g.recentPremiumFactors[0] = v;
  return (g.recentPremiumFactors[0] + g.recentPremiumFactors[1] + g.recentPremiumFactors[2]) / 3;
}

double PriceTerm(Game& game) {
  GameRecord& g = game.record;
  double c = CompetitorPrice(game);
  double d = c == 0.0 ? 0.0 : (Price(game) - c) / c * 100.0;
  double raw = RawPriceTerm(game, d);
  // Seeds the history on the first call of a run, but leaves it when the newest stored term is
  // nonzero, so a record with earlier months keeps its average.
  if (game.run.firstPriceTerm && g.recentPriceTerms[0] == 0)
    for (int i = 0; i < 6; ++i) g.recentPriceTerms[i] = raw;
  game.run.firstPriceTerm = false;
  for (int i = 5; i >= 1; --i) g.recentPriceTerms[i] = g.recentPriceTerms[i - 1];
  g.recentPriceTerms[0] = raw;
  const int n = WindowOf(g.envParams[envParam::priceMonths], 6);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += g.recentPriceTerms[i];
  g.priceTerm = sum / n;
  return g.priceTerm;
}

double DemandIndex(Game& game) {
  GameRecord& g = game.record;
  // Separate statements keep the sequence: inside one expression C++ wouldn't fix the order of the
  // calls, and the random draws would shift.
  double a = AdvertisingTerm(game);
  double q = QualityTerms(game);
  double r = ResearchTerm(game);
  g.researchTerm = r;
  double s = PromotionTerm(game);
  g.promotionTerm = s;
  double f = PremiumFactor(game);
  double t = PriceTerm(game);
  g.demandIndex = (a + q + r + s) * f + t;
  return g.demandIndex;
}
