// The reports menu and the financial statements.
#pragma once

void ReportsMenu();
void ShowIncomeStatement();
void ShowBalanceSheet();
void ShowCashFlowReport();
void ShowOverheadAnalysis();
void ShowQuarterlySummary();

// The amount of an overhead-analysis line by its source code: below 100 the
// record's doubles from the start, 100 to 199 those from rdSpend, 200 to 299
// those from plantsOpen, 300 to 303 the production, administrative, selling and
// other overheads of the month, 304 their total.
double OverheadAmount(int code);
// Pages of the quarterly summary, two years each.
int QuarterlyPages();
