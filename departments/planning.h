// The planning tools: 0 the planning table, 1 the descriptions menu.
#pragma once

#include <string_view>

void PlanningTools(int which);
void PlanningTable();

// One figure of the planning table: where it stands on the screen and its
// initial, previous (before the last entry) and current what-if values.
struct PlanRow {
  int screenRow;
  int valueCol;
  std::string_view picture;
  double initial, previous, current;
};
constexpr int kPlanRows = 9;

// Recomputes the figures that row `changed` influences from the current values
// (-1: nothing to recompute) and redisplays them (-1: every row).
void RecalculatePlan(PlanRow* rows, int changed);
// Marks the rows that a change of row `row` recomputes.
void ShowInfluence(int row);
