// Placeholder until the screen lands: shows nothing.
#include "departments/operations_reports.h"

void SchedulesMenu() {}
void ShowSchedule(int) {}
void ShowShortages() {}
void ShowLabourUtilisation() {}
void ShowCostAnalysis() {}
