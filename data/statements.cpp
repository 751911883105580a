/*
 * Derives three financial statements from a GameRecord, which is only read. Each function fills a
 * fresh result from the record's fields, then builds subtotals from those figures, so the order of
 * assignments matters. The income statement passes month and year to date through one helper,
 * which keeps their arithmetic identical.
 */
#include "data/statements.h"

#include <algorithm>

#include "data/arith.h"

namespace {

// Operating and pre-tax margins: revenue + 1 keeps a month without sales finite.
double LimitedMargin(double profit, double revenue) {
  // With revenue 0 and profit -50 the quotient gives -5000, which is held at -999.
  return std::clamp(RealDiv(profit, revenue + 1) * 100, -999.0, 999.0);
}

// All seven arguments are doubles, so a swapped pair still compiles. For 1000, 400, 200, 100, 50,
// 30, 10 the gross profit is 400, the operating profit 250 and the profit before tax 230.
IncomeStatement::Column Column(double r, double m, double p, double a, double s, double x,
                               double i) {
  IncomeStatement::Column c{};
  c.revenue = r;
  c.materialsAndWages = m;
  c.productionOverheads = p;
  c.productionCosts = m + p;
  c.grossProfit = r - m - p;
  c.administrative = a;
  c.selling = s;
  c.operatingProfit = c.grossProfit - (a + s);
  c.otherExpenses = x;
  c.interestIncome = i;
  c.profitBeforeTax = c.operatingProfit + i - x;
  return c;
}

}  // namespace

IncomeStatement ComputeIncomeStatement(const GameRecord& g) {
  IncomeStatement st{};
  st.month = Column(g.revenue, g.directCost, g.productionOverhead, g.adminOverhead,
                    g.sellingOverhead, g.otherOverhead, g.interestIncome);
  using namespace ytdLine;
  st.year =
      Column(g.ytd[revenue], g.ytd[directCost], g.ytd[productionOverhead], g.ytd[adminOverhead],
             g.ytd[sellingOverhead], g.ytd[otherOverhead], g.ytd[interestIncome]);
  st.grossMarginValid = g.revenue != 0;
  // Divides by the plain revenue, so read it only when grossMarginValid is true.
  st.grossMargin = RealDiv(st.month.grossProfit, g.revenue) * 100;
  st.operatingMargin = LimitedMargin(st.month.operatingProfit, g.revenue);
  st.preTaxMargin = LimitedMargin(st.month.profitBeforeTax, g.revenue);
  return st;
}

BalanceSheet ComputeBalanceSheet(const GameRecord& g) {
  BalanceSheet b{};
  b.cash = g.bookCash;
  b.receivables = g.receivables;
  b.inventories = g.inventoryValue;
  b.fixedAssets = g.bookFixedAssets;
  b.totalAssets = g.bookCash + g.receivables + g.inventoryValue + g.bookFixedAssets;
  b.payables = g.payables;
  b.loans = g.bookLoans;
  b.totalLiabilities = g.bookLoans + g.payables;
  b.shareCapital = g.shareCapital;
  // A remainder, not the record's own retainedEarnings: assets 900, share capital 500 and
  // liabilities 300 leave 100.
  b.retainedEarnings = b.totalAssets - g.shareCapital - b.totalLiabilities;
  b.totalEquity = b.totalAssets - b.totalLiabilities;
  b.totalLiabilitiesAndEquity = b.totalLiabilities + b.totalEquity;
  return b;
}

CashFlowReport ComputeCashFlow(const GameRecord& g) {
  CashFlowReport c{};
  c.openingCash = g.openingCash;
  c.newLoans = g.newLoans;
  c.collections = g.collections;
  c.interestIncome = g.interestIncome;
  c.totalReceipts = g.newLoans + g.collections + g.interestIncome;
  c.plantOverheads = g.plantOverhead;
  c.interestAndCharges = g.interestAndFees;
  c.materialsAndEquipment = g.materialsPaid + g.equipmentPaid;
  c.wages = g.wagesPaid;
  c.loanRepayments = g.loanRepayment;
  c.selling = g.advertisingPaid + g.commissions + g.marketResearchExpense + g.promotionExpense;
  c.totalPayments = c.plantOverheads + c.interestAndCharges + c.materialsAndEquipment + c.wages +
                    c.loanRepayments + c.selling;
  c.netCashFlow = c.interestIncome + c.newLoans + c.collections - c.totalPayments;
  // Copied from the cash the balance sheet shows, not added up from openingCash and netCashFlow.
  c.closingCash = g.bookCash;
  return c;
}
