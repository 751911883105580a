/*
 * Moves goods through the stock array, where 0 is the final product, 1 and 2 the semi-finished
 * ones and 3 to 6 the materials, and then values the result. Row 0 of the schedule supplies the
 * plans and material orders. Assembly has to run before semi-finished production, and that before
 * deliveries, or goods would pass through several stages in one month. Costs are booked last, from
 * the quantities and sales the earlier steps recorded.
 */
#include "sim/production.h"

#include <cmath>

#include "data/rnd.h"
#include "sim/game.h"
#include "sim/memos.h"
#include "sim/series.h"

namespace {
int Month(Game& game) { return game.record.monthCounter - 1; }

// Makes product k from the smaller of its two input stocks, within capacity.
void Produce(Game& game, int k, int inputU, int inputV, bool stopped) {
  GameRecord& g = game.record;
  // Each unit started uses one unit of both inputs, but only the yield reaches stock. With inputs
  // 80 and 100, capacity 90, plan 70 and yield 0.9, both inputs fall by 70 and stock[k] rises by
  // 63.
  double su = g.stock[inputU], sv = g.stock[inputV];
  double available = su < sv ? su : sv;
  if (available > Capacity(game, k)) available = Capacity(game, k);
  if (stopped) available = 0;
  double plan = Sched(g, 0, 1 + k);
  double made = plan <= available ? plan : available;
  g.stock[k] = g.stock[k] + made * g.yield[k];
  g.planned[k] = static_cast<int16_t>(plan);
  g.actual[k] = StoreInt16(made);
  g.stock[inputU] = g.stock[inputU] - made;
  g.stock[inputV] = g.stock[inputV] - made;
}
}  // namespace

double Capacity(Game& game, int k) {
  const GameRecord& g = game.record;
  double c = g.plantsOpen * g.capacityPerPlant[k];
  return g.overtime[k] != 0 ? c * 1.5 : c;
}

double StockValueAtCurrentCosts(Game& game) {
  const GameRecord& g = game.record;
  const int m = Month(game);
  double w = 0;
  for (int i = 1; i <= 4; ++i) w += Hist(g, MaterialPriceSeries(i), m) * g.stock[2 + i];
  return w + g.unitCost * g.stock[0] + g.unitCostSemiA * g.stock[1] + g.unitCostSemiB * g.stock[2];
}

double OpeningRevaluation(Game& game) {
  if (game.record.monthCounter <= 2) return 0.0;
  // inventoryValue still holds last month's booked figure, so this must run before the month's
  // flows change the stocks and before BookProductionCosts overwrites it.
  return StockValueAtCurrentCosts(game) - game.record.inventoryValue;
}

void ProduceFinal(Game& game, int line) {
  // The plans of all three products are held against the assembly capacity.
  const double c0 = Capacity(game, 0);
  if (Sched(game.record, 0, 1) > c0 || Sched(game.record, 0, 2) > c0 ||
      Sched(game.record, 0, 3) > c0)
    PostMemo(game, memo::Capacity);
  Produce(game, 0, 1, 2, line == 1);
}

void FillOrders(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  // Customers who waited since last month are served first; those who cannot be are lost.
  double sold;
  if (g.stock[0] >= g.repeatOrders) {
    g.lostOrders = 0;
    sold = std::trunc(g.repeatOrders);
  } else {
    // With 50.6 waiting and 30.4 in stock, 20.2 are lost and 30 are sold; the fraction 0.4 stays
    // in stock.
    g.lostOrders = g.repeatOrders - g.stock[0];
    sold = std::trunc(g.repeatOrders - g.lostOrders);
  }
  SetHist(g, series::unitsSoldHistory, m, sold);
  g.stock[0] = g.stock[0] - sold;
  // New orders: what the stock cannot fill waits one month as repeat orders.
  if (g.stock[0] >= g.orders) {
    g.repeatOrders = 0;
    SetHist(g, series::unitsSoldHistory, m, Hist(g, series::unitsSoldHistory, m) + g.orders);
    g.stock[0] = g.stock[0] - g.orders;
  } else {
    // The old repeat orders were served or lost above, so the field can now take the new backlog:
    // 100 orders against a stock of 30 leave 70 waiting.
    g.repeatOrders = g.orders - g.stock[0];
    SetHist(g, series::unitsSoldHistory, m,
            g.orders - g.repeatOrders + Hist(g, series::unitsSoldHistory, m));
    g.stock[0] = 0;  // the stock is used up
  }
}

void ProduceSemiFinished(Game& game, int line) {
  Produce(game, 1, 3, 4, line == 2);
  Produce(game, 2, 5, 6, line == 3);
}

void ReceiveMaterials(Game& game, bool supplyFault) {
  GameRecord& g = game.record;
  // Without a fault no random number is drawn, and 0 matches no material because i starts at 1.
  int failed = supplyFault ? game.random.Draw(1, 4) : 0;
  for (int i = 1; i <= 4; ++i) {
    int16_t ordered = Sched(g, 0, 3 + i);
    g.planned[2 + i] = ordered;
    if (i == failed) {
      g.actual[2 + i] = 0;
    } else {
      g.stock[2 + i] = g.stock[2 + i] + ordered;
      g.actual[2 + i] = ordered;
    }
  }
}

void BookProductionCosts(Game& game, double revaluation) {
  GameRecord& g = game.record;
  const int m = Month(game);
  const double sold = Hist(g, series::unitsSoldHistory, m);
  g.directCost = sold * g.unitCost;
  SetHistK(g, series::directCostHistory, m, g.directCost);
  g.unitCostCopy = g.unitCost;
  SetHist(g, series::unitDirectCostHistory, m, g.unitCost);

  g.scrapCost = g.actual[0] * (1 - g.yield[0]) * g.unitCost +
                g.actual[1] * (1 - g.yield[1]) * g.unitCostSemiA +
                g.actual[2] * (1 - g.yield[2]) * g.unitCostSemiB;
  // The added 1 keeps the divisor above zero in a month without sales: scrap of 1000 with 199 sold
  // gives 5 per unit.
  double perUnit = RealDiv(g.scrapCost, sold + 1);
  double price = Hist(g, series::priceHistory, m);
  SetHist(g, series::unitScrapHistory, m, price < perUnit ? price : perUnit);
  SetHistK(g, series::scrapHistory, m, g.scrapCost);

  // Closing stocks at this month's costs, less the revaluation of the opening stocks.
  g.inventoryValue = StockValueAtCurrentCosts(game) - revaluation;
  SetHistK(g, series::inventoryValueHistory, m, g.inventoryValue);
  // PayrollAndExpenses pays this amount out of cash.
  g.holdingCost = g.inventoryValue * g.holdingRate;
}
