// The planning tools: 0 the planning table, 1 the descriptions menu.
#pragma once

void PlanningTools(int which);
void PlanningTable();
