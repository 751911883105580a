// The figures of the three financial statements of the month just simulated,
// computed from the record without drawing: the report screens print them and
// the course report shows the same numbers.
#pragma once

#include "data/game_record.h"

// The income statement: the month beside the year to date.
struct IncomeStatement {
  struct Column {
    double revenue, materialsAndWages, productionOverheads, productionCosts;
    double grossProfit, administrative, selling, operatingProfit;
    double otherExpenses, interestIncome, profitBeforeTax;
  };
  Column month, year;
  // Margins of the month, percent. A month without revenue has no gross margin
  // (grossMarginValid false); the operating and pre-tax margins divide by
  // revenue + 1 and are held within -999..999.
  bool grossMarginValid;
  double grossMargin, operatingMargin, preTaxMargin;
};
IncomeStatement ComputeIncomeStatement(const GameRecord& g);

// The balance sheet at the end of the month. Retained earnings are what the
// assets leave after the liabilities and the share capital, so both sides agree.
struct BalanceSheet {
  double cash, receivables, inventories, fixedAssets, totalAssets;
  double payables, loans, totalLiabilities;
  double shareCapital, retainedEarnings, totalEquity, totalLiabilitiesAndEquity;
};
BalanceSheet ComputeBalanceSheet(const GameRecord& g);

// The cash-flow report: from the opening cash through receipts and payments.
struct CashFlowReport {
  double openingCash;
  double newLoans, collections, interestIncome, totalReceipts;
  double plantOverheads, interestAndCharges, materialsAndEquipment, wages, loanRepayments, selling;
  double totalPayments, netCashFlow, closingCash;
};
CashFlowReport ComputeCashFlow(const GameRecord& g);
