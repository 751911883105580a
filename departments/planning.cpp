// Placeholder until the screen lands: shows nothing.
#include "departments/planning.h"

void PlanningTools(int) {}
void PlanningTable() {}
