// The reports menu and the financial statements.
#pragma once

void ReportsMenu();
void ShowIncomeStatement();
void ShowBalanceSheet();
void ShowCashFlowReport();
void ShowOverheadAnalysis();
void ShowQuarterlySummary();

// Pages of the quarterly summary, two years each.
int QuarterlyPages();
