#include "sim/autoplay.h"

#include <cmath>

#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/series.h"

namespace {
double LatestCompetitorPrice(Game& game) {
  return Hist(game.record, series::competitorPriceHistory, game.record.monthCounter - 1);
}

// Revenue the budgets are measured against: last month's, or what the coming
// month should bring at the current price.
double RevenueBase(Game& game) {
  const GameRecord& g = game.record;
  double expected = Hist(g, series::priceHistory, g.monthCounter) * g.orders;
  return g.revenue > expected ? g.revenue : expected;
}

// Moves a reserve level one step at a time towards `target`.
void ReserveTowards(Game& game, int item, int target) {
  for (int i = 0; i < 9 && game.record.reserveMonths[item] != target; ++i)
    if (!StepReserveLevel(game, item, game.record.reserveMonths[item] < target ? +1 : -1)) break;
}

// At or just below the competitor's price, ending well (…95, else …45) when
// that costs at most 3 percent.
double SteadyPrice(Game& game) {
  const double c = LatestCompetitorPrice(game);
  for (double step : {100.0, 50.0}) {
    double p = std::floor((c + 5) / step) * step - 5;
    if (p >= c * 0.97 && p <= c) return p;
  }
  return std::trunc(c);
}

void Steady(Game& game) {
  GameRecord& g = game.record;
  SetPrice(game, SteadyPrice(game));
  const double base = RevenueBase(game);
  SetAdvertisingBudget(game, std::trunc(base * 0.035));
  SetRdBudget(game, std::trunc(base * 0.015));
  SetQualityBudget(game, std::trunc(base * 0.02));
  SetTechBudget(game, std::trunc(base * 0.015));
  SetPayablesPeriod(game, 0);
  SetReceivablesDiscount(game, 0);
  for (int k = 0; k < 3; ++k) ReserveTowards(game, k, 2);
  // Cash well above the loans goes back to the bank.
  if (CanRepayLoans(game) && g.cash > 2 * g.loans) RepayLoans(game, g.loans);
}

void Reckless(Game& game) {
  SetPrice(game, std::trunc(LatestCompetitorPrice(game) * 1.4));
  SetAdvertisingBudget(game, 0);
  SetRdBudget(game, 0);
  SetQualityBudget(game, 0);
  SetTechBudget(game, 0);
  SetPayablesPeriod(game, 2);
}
}  // namespace

bool ParseStrategy(std::string_view name, Strategy& strategy) {
  if (name == "passive")
    strategy = Strategy::Passive;
  else if (name == "steady")
    strategy = Strategy::Steady;
  else if (name == "reckless")
    strategy = Strategy::Reckless;
  else
    return false;
  return true;
}

const char* StrategyName(Strategy strategy) {
  switch (strategy) {
    case Strategy::Steady:
      return "steady";
    case Strategy::Reckless:
      return "reckless";
    default:
      return "passive";
  }
}

void DecideMonth(Game& game, Strategy strategy) {
  if (strategy == Strategy::Passive) return;
  if (strategy == Strategy::Steady) Steady(game);
  if (strategy == Strategy::Reckless) Reckless(game);
  RecomputeCashForecast(game);
}
