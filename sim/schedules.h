// The rolling twelve-month schedule: sales forecast, production plans and
// material orders, regenerated after every month.
#pragma once

struct Game;

void ForecastSales(Game& game);
void PlanProduction(Game& game);
void PlanMaterialOrders(Game& game);
// Sets every negative entry of schedule column `c` to 0.
void ClampColumn(Game& game, int c);
