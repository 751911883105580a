// Placeholder until the screen lands: shows nothing.
#include "reports/reports.h"

void ReportsMenu() {}
void ShowIncomeStatement() {}
void ShowBalanceSheet() {}
void ShowCashFlowReport() {}
void ShowOverheadAnalysis() {}
void ShowQuarterlySummary() {}
