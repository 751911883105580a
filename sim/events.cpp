#include "sim/events.h"

#include "data/rnd.h"
#include "sim/game.h"
#include "sim/memos.h"
#include "sim/run_state.h"
#include "sim/series.h"

namespace {
constexpr uint32_t kThresholdSalt = 0x54485253;

double ThresholdFrom(RandomStream& random, const GameRecord& g) {
  return random.Draw(65, 125) / 100.0 * g.envParams[envParam::competitorMoveThreshold];
}

// The threshold drawn in month M. In a class's game it is drawn from the
// class's seed and M alone, so that a game resumed after a restart (which
// keeps no threshold) finds it again from the month it was drawn in.
double DrawCompetitorThreshold(Game& game, int M) {
  if (game.classSeed == 0) return ThresholdFrom(game.random, game.record);
  RandomStream own;
  own.Reseed(MonthSeed(game.classSeed, M, kThresholdSalt));
  return ThresholdFrom(own, game.record);
}

// A class's game after a restart: the month whose move the competitor last
// followed (its price changed), or 2, the last month of the first draws.
int LastFollowMonth(const GameRecord& g, int m) {
  for (int j = m - 1; j >= 2; --j)
    if (Hist(g, series::competitorPriceHistory, j) != Hist(g, series::competitorPriceHistory, j - 1))
      return j + 1;
  return 2;
}
}  // namespace

double SpendingRatio(Game& game, double spend) {
  const int m = game.record.monthCounter - 1;
  return RealDiv(spend, Hist(game.record, series::priceHistory, m) * game.record.orders) * 100.0;
}

void CompetitorPriceStep(Game& game) {
  const int M = game.record.monthCounter, m = M - 1;
  if (M < 3) {
    game.run.competitorThreshold = DrawCompetitorThreshold(game, M);
    game.run.thresholdKnown = true;
    return;
  }
  if (game.classSeed != 0 && !game.run.thresholdKnown)
    game.run.competitorThreshold = DrawCompetitorThreshold(game, LastFollowMonth(game.record, m));
  game.run.thresholdKnown = true;
  double g = game.run.competitorThreshold;
  double c = Hist(game.record, series::competitorPriceHistory, m),
         c1 = Hist(game.record, series::competitorPriceHistory, m - 1);
  if (c >= (1 + g) * c1 || c <= (1 - g) * c1) {
    // A move big enough: the competitor follows it and waits for the next one.
    game.run.competitorThreshold = DrawCompetitorThreshold(game, M);
  } else {
    SetHist(game.record, series::competitorPriceHistory, m, c1);  // the competitor keeps its price
  }
}

void SupplierSearchStep(Game& game) {
  GameRecord& g = game.record;
  if (!(g.supplierSearch == 1 &&
        game.random.Draw(1, WholeOf(g.envParams[envParam::supplierSearchOdds])) == 1))
    return;
  int material = game.random.Draw(1, 4);
  g.newSupplierMaterial = material;
  // A draw of 20 gives a factor of 0.8, turning a price of 50 into 40.
  double f = 1 - game.random.Draw(5, 32) / 100.0;
  // The new supplier's lower price holds from this month to the end of the game.
  const int s = MaterialPriceSeries(material);
  for (int j = g.monthCounter - 1; j <= kLastMonth; ++j) SetHist(g, s, j, Hist(g, s, j) * f);
  PostMemo(game, memo::NewSupplier);
}

bool TechnologyStep(Game& game) {
  GameRecord& g = game.record;
  const int M = g.monthCounter, m = M - 1;
  double x = SpendingRatio(game, g.techSpend);
  if (x > g.envParams[envParam::techSavingLevel] && M >= 3) {
    // Better methods: every product takes a little less labour.
    g.hoursSemiA *= 0.9957;
    g.hoursSemiB *= 0.9951;
    g.hoursFinal *= 0.9954;
    return false;
  }
  if (x < g.envParams[envParam::techBreakdownLevel] &&
      game.random.Draw(1, WholeOf(g.envParams[envParam::breakdownOdds])) == 1) {
    // Neglected equipment breaks down; one line stops this month.
    int latestSatisfaction = Hist(g, series::satisfactionHistory, m == 1 ? 1 : m - 1);
    // The draw and satisfaction choose the memo; both cases return the same fault. Satisfaction is
    // last month's where there is one, as demand hasn't rated this month yet.
    if (game.random.Draw(1, 2) == 1 && latestSatisfaction < 35)
      PostMemo(game, memo::LineStopped);
    else
      PostMemo(game, memo::Breakdown);
    return true;
  }
  if (g.envParams[envParam::techBreakdownLevel] < x && x < g.envParams[envParam::techSavingLevel] &&
      game.random.Draw(1, 3) == 1)
    PostMemo(game, memo::UnitHours);
  return false;
}

void QualityStep(Game& game) {
  GameRecord& g = game.record;
  if (g.monthCounter < 3) return;
  double x = SpendingRatio(game, g.techSpend + g.qualitySpend);
  if (x < g.envParams[envParam::scrapRiseLevel]) {
    // Too little care: more scrap on every line.
    if (game.random.Draw(1, 3) == 2) PostMemo(game, memo::ScrapWarning);
    for (int k = 0; k < 3; ++k) g.yield[k] = g.yield[k] * 0.998;
  } else if (x > g.envParams[envParam::scrapFallLevel]) {
    for (int k = 0; k < 3; ++k) {
      double y = g.yield[k] * 1.001;
      // The cap keeps yields below 1 however long the spending stays high.
      g.yield[k] = y > 0.999 ? 0.999 : y;
    }
  }
}

bool SupplyRiskStep(Game& game) {
  GameRecord& g = game.record;
  double x = SpendingRatio(game, g.qualitySpend);
  // With late payment and very low quality spending, a draw between two codes picks the memo,
  // which needs DeliveryQuality and DeliveriesStopped to stay adjacent.
  bool slowPayer = g.payablesDays == 90;
  if (!((x < g.envParams[envParam::deliveryFailureLevel] || slowPayer) &&
        game.random.Draw(1, WholeOf(g.envParams[envParam::deliveryFailureOdds])) == 1))
    return false;
  // A supplier fails to deliver one material this month.
  if (slowPayer && x < 2)
    PostMemo(game, game.random.Draw(memo::DeliveryQuality, memo::DeliveriesStopped));
  else if (slowPayer)
    PostMemo(game, memo::DeliveriesStopped);
  else
    PostMemo(game, memo::DeliveryQuality);
  return true;
}
