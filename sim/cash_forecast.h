// The coming month's projected cash flow and the month's fixed costs.
#pragma once

struct Game;

// Repeats the collection, payment, labour and overhead rules one month ahead;
// writes projectedCashFlow, plannedSalesUnits, projectedOutput and the four
// expected cost items.
void RecomputeCashForecast(Game& game);

// Overhead and fixed costs of the coming month; withFinance adds interest,
// penalties and discounts. Needs a RecomputeCashForecast since the last change.
double MonthlyFixedCosts(Game& game, bool withFinance);
