// The rolling twelve-month schedule: sales forecast, production plans and
// material orders, regenerated after every month.
#pragma once

void ForecastSales();
void PlanProduction();
void PlanMaterialOrders();
// Sets every negative entry of schedule column `c` to 0.
void ClampColumn(int c);
