// Operations reports: schedules, shortages, labour utilisation, product cost.
#pragma once

void SchedulesMenu();
// Item 0 final product, 1-2 semi-finished A and B, 3-6 materials 1-4.
void ShowSchedule(int item);
void ShowShortages();
void ShowLabourUtilisation();
void ShowCostAnalysis();
