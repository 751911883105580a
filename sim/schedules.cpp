#include "sim/schedules.h"

#include <cmath>

#include "sim/game.h"
#include "sim/series.h"

namespace {
int Month(Game& game) { return game.record.monthCounter - 1; }
}  // namespace

void ClampColumn(Game& game, int c) {
  for (int r = 0; r < kScheduleRows; ++r)
    if (Sched(game.record, r, c) < 0) SetSched(game.record, r, c, 0);
}

void ForecastSales(Game& game) {
  GameRecord& g = game.record;
  for (int i = 5; i >= 1; --i) g.orderHistory[i] = g.orderHistory[i - 1];
  g.orderHistory[0] = StoreInt16(g.orders);
  if (g.orderHistory[5] == 0) {
    // Less than half a year of orders: a flat forecast at the latest orders.
    for (int r = 0; r < kScheduleRows; ++r) SetSched(g, r, 0, g.orders);
  } else {
    // Growth from the older to the newer three months, damped further ahead.
    double a = (g.orderHistory[0] + g.orderHistory[1] + g.orderHistory[2]) / 3.0;
    double b = (g.orderHistory[3] + g.orderHistory[4] + g.orderHistory[5]) / 3.0;
    double t = b == 0 ? 1.0 : (a / b - 1) / 3 + 1;
    SetSched(g, 0, 0, t * g.orders);
    double g1 = RealDiv(t - 1, g.envParams[envParam::forecastDampingEarly]) + 1,
           g2 = RealDiv(t - 1, g.envParams[envParam::forecastDampingLate]) + 1;
    for (int r = 1; r < kScheduleRows; ++r)
      SetSched(g, r, 0, Sched(g, r - 1, 0) * (r <= 5 ? g1 : g2));
  }
  // Waiting customers add to the next months' sales.
  if (g.repeatOrders > 2) {
    for (int r = 0; r < 3; ++r) SetSched(g, r, 0, Sched(g, r, 0) + g.repeatOrders / 3);
  } else if (g.repeatOrders > 0) {
    SetSched(g, 0, 0, Sched(g, 0, 0) + g.repeatOrders);
  }
  ClampColumn(game, 0);
}

void PlanProduction(Game& game) {
  GameRecord& g = game.record;
  for (int k = 0; k < 3; ++k) {
    const int p = 1 + k, q = k == 0 ? 0 : 1;
    // Last month's plan for the coming month becomes binding.
    SetSched(g, 0, p, Sched(g, 1, p));
    double y = g.yield[k];
    double projected = Sched(g, 0, p) + g.stock[k] - Sched(g, 0, q) - Sched(g, 0, p) * (1 - y);
    // Close the gap to the reserve target over the next three months.
    double step = (g.reserveMonths[k] * g.orders - projected) / 3 + 0.7;
    for (int r = 1; r < kScheduleRows; ++r)
      SetSched(g, r, p, r <= 3 ? Sched(g, r, q) + step : Sched(g, r, q));
    for (int r = 1; r < kScheduleRows; ++r) SetSched(g, r, p, RealDiv(Sched(g, r, p), y) + 0.5);
    ClampColumn(game, p);
  }
}

void PlanMaterialOrders(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  for (int i = 1; i <= 4; ++i) {
    const int p = 3 + i, q = i <= 2 ? 2 : 3;
    int lead = Hist(g, LeadTimeSeries(i), m);
    // A lead time stays inside the schedule (0 to 11 months).
    if (lead < 0) lead = 0;
    if (lead > kScheduleRows - 1) lead = kScheduleRows - 1;
    // Orders inside the lead time are placed already; they move up one month.
    for (int r = 0; r < lead; ++r) SetSched(g, r, p, Sched(g, r + 1, p));
    double projected = g.stock[2 + i];
    for (int r = 0; r < lead; ++r) projected += Sched(g, r, p) - Sched(g, r, q);
    double step = (g.reserveMonths[2 + i] * g.orders - projected) / 3;
    for (int r = lead; r < kScheduleRows; ++r)
      SetSched(g, r, p, r <= lead + 2 ? Sched(g, r, q) + step : Sched(g, r, q));
    ClampColumn(game, p);
  }
}
