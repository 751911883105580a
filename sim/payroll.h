// Revenue of the month and the costs paid in cash in the same month.
#pragma once

struct Game;

// Books revenue, interest on cash, depreciation, commissions, overheads, the
// department budgets and the labour of the month. Returns wagesPaid.
double PayrollAndExpenses(Game& game);

// General plant overhead of a month: open plants, closed plants at their
// reduced rate, and the fixed part.
double PlantOverheadOf(Game& game);
