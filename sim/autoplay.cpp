#include "sim/autoplay.h"

#include <cmath>

#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/series.h"

namespace {
double LatestCompetitorPrice() {
  return Hist(series::competitorPriceHistory, g_game.monthCounter - 1);
}

// Revenue the budgets are measured against: last month's, or what the coming
// month should bring at the current price.
double RevenueBase() {
  const GameRecord& g = g_game;
  double expected = Hist(series::priceHistory, g.monthCounter) * g.orders;
  return g.revenue > expected ? g.revenue : expected;
}

// Moves a reserve level one step at a time towards `target`.
void ReserveTowards(int item, int target) {
  for (int i = 0; i < 9 && g_game.reserveMonths[item] != target; ++i)
    if (!StepReserveLevel(item, g_game.reserveMonths[item] < target ? +1 : -1)) break;
}

// At or just below the competitor's price, ending well (…95, else …45) when
// that costs at most 3 percent.
double SteadyPrice() {
  const double c = LatestCompetitorPrice();
  for (double step : {100.0, 50.0}) {
    double p = std::floor((c + 5) / step) * step - 5;
    if (p >= c * 0.97 && p <= c) return p;
  }
  return std::trunc(c);
}

void Steady() {
  GameRecord& g = g_game;
  SetPrice(SteadyPrice());
  const double base = RevenueBase();
  SetAdvertisingBudget(std::trunc(base * 0.035));
  SetRdBudget(std::trunc(base * 0.015));
  SetQualityBudget(std::trunc(base * 0.02));
  SetTechBudget(std::trunc(base * 0.015));
  SetPayablesPeriod(0);
  SetReceivablesDiscount(0);
  for (int k = 0; k < 3; ++k) ReserveTowards(k, 2);
  // Cash well above the loans goes back to the bank.
  if (CanRepayLoans() && g.cash > 2 * g.loans) RepayLoans(g.loans);
}

void Reckless() {
  SetPrice(std::trunc(LatestCompetitorPrice() * 1.4));
  SetAdvertisingBudget(0);
  SetRdBudget(0);
  SetQualityBudget(0);
  SetTechBudget(0);
  SetPayablesPeriod(2);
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

void DecideMonth(Strategy strategy) {
  if (strategy == Strategy::Passive) return;
  if (strategy == Strategy::Steady) Steady();
  if (strategy == Strategy::Reckless) Reckless();
  RecomputeCashForecast();
}
