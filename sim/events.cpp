#include "sim/events.h"

#include "data/rnd.h"
#include "sim/memos.h"
#include "sim/run_state.h"
#include "sim/series.h"

namespace {
double DrawCompetitorThreshold() {
  return RND(65, 125) / 100.0 * g_game.envParams[envParam::competitorMoveThreshold];
}
}  // namespace

double SpendingRatio(double spend) {
  const int m = g_game.monthCounter - 1;
  return RealDiv(spend, Hist(series::priceHistory, m) * g_game.orders) * 100.0;
}

void CompetitorPriceStep() {
  const int M = g_game.monthCounter, m = M - 1;
  if (M < 3) {
    g_simRun.competitorThreshold = DrawCompetitorThreshold();
    return;
  }
  double g = g_simRun.competitorThreshold;
  double c = Hist(series::competitorPriceHistory, m),
         c1 = Hist(series::competitorPriceHistory, m - 1);
  if (c >= (1 + g) * c1 || c <= (1 - g) * c1) {
    // A move big enough: the competitor follows it and waits for the next one.
    g_simRun.competitorThreshold = DrawCompetitorThreshold();
  } else {
    SetHist(series::competitorPriceHistory, m, c1);  // the competitor keeps its price
  }
}

void SupplierSearchStep() {
  GameRecord& g = g_game;
  if (!(g.supplierSearch == 1 && RND(1, WholeOf(g.envParams[envParam::supplierSearchOdds])) == 1))
    return;
  int material = RND(1, 4);
  g.newSupplierMaterial = material;
  double f = 1 - RND(5, 32) / 100.0;
  // The new supplier's lower price holds from this month to the end of the game.
  const int s = MaterialPriceSeries(material);
  for (int j = g.monthCounter - 1; j <= kLastMonth; ++j) SetHist(s, j, Hist(s, j) * f);
  PostMemo(memo::NewSupplier);
}

bool TechnologyStep() {
  GameRecord& g = g_game;
  const int M = g.monthCounter, m = M - 1;
  double x = SpendingRatio(g.techSpend);
  if (x > g.envParams[envParam::techSavingLevel] && M >= 3) {
    // Better methods: every product takes a little less labour.
    g.hoursSemiA *= 0.9957;
    g.hoursSemiB *= 0.9951;
    g.hoursFinal *= 0.9954;
    return false;
  }
  if (x < g.envParams[envParam::techBreakdownLevel] &&
      RND(1, WholeOf(g.envParams[envParam::breakdownOdds])) == 1) {
    // Neglected equipment breaks down; one line stops this month.
    int latestSatisfaction = Hist(series::satisfactionHistory, m == 1 ? 1 : m - 1);
    if (RND(1, 2) == 1 && latestSatisfaction < 35)
      PostMemo(memo::LineStopped);
    else
      PostMemo(memo::Breakdown);
    return true;
  }
  if (g.envParams[envParam::techBreakdownLevel] < x && x < g.envParams[envParam::techSavingLevel] &&
      RND(1, 3) == 1)
    PostMemo(memo::UnitHours);
  return false;
}

void QualityStep() {
  GameRecord& g = g_game;
  if (g.monthCounter < 3) return;
  double x = SpendingRatio(g.techSpend + g.qualitySpend);
  if (x < g.envParams[envParam::scrapRiseLevel]) {
    // Too little care: more scrap on every line.
    if (RND(1, 3) == 2) PostMemo(memo::ScrapWarning);
    for (int k = 0; k < 3; ++k) g.yield[k] = g.yield[k] * 0.998;
  } else if (x > g.envParams[envParam::scrapFallLevel]) {
    for (int k = 0; k < 3; ++k) {
      double y = g.yield[k] * 1.001;
      g.yield[k] = y > 0.999 ? 0.999 : y;
    }
  }
}

bool SupplyRiskStep() {
  GameRecord& g = g_game;
  double x = SpendingRatio(g.qualitySpend);
  bool slowPayer = g.payablesDays == 90;
  if (!((x < g.envParams[envParam::deliveryFailureLevel] || slowPayer) &&
        RND(1, WholeOf(g.envParams[envParam::deliveryFailureOdds])) == 1))
    return false;
  // A supplier fails to deliver one material this month.
  if (slowPayer && x < 2)
    PostMemo(RND(memo::DeliveryQuality, memo::DeliveriesStopped));
  else if (slowPayer)
    PostMemo(memo::DeliveriesStopped);
  else
    PostMemo(memo::DeliveryQuality);
  return true;
}
