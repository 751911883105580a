// The month's physical flows: assembly, sales, semi-finished production,
// material deliveries, and what they cost.
#pragma once

struct Game;

// Change in value of the opening stocks at this month's unit costs (0 in the first month).
double OpeningRevaluation(Game& game);
// Final assembly from the semi-finished stock left from earlier months.
// `line` is the line stopped by an equipment fault (0 none, 1 final, 2 A, 3 B).
void ProduceFinal(Game& game, int line);
// The month's sales: repeat orders first, then the new orders.
void FillOrders(Game& game);
// Semi-finished products A and B from their two materials each.
void ProduceSemiFinished(Game& game, int line);
// Deliveries ordered for this month arrive, except one failed delivery.
void ReceiveMaterials(Game& game, bool supplyFault);
// Direct cost of the units sold, scrap, book value of the stocks and holding cost.
void BookProductionCosts(Game& game, double revaluation);

// Monthly capacity of product k (0 final, 1 A, 2 B), overtime included.
double Capacity(Game& game, int k);
// Value of all stocks at this month's unit costs.
double StockValueAtCurrentCosts(Game& game);
