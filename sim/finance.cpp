#include "sim/finance.h"

#include "sim/game.h"
#include "sim/series.h"

namespace {
int Month(Game& game) { return game.record.monthCounter - 1; }
}  // namespace

double CollectionRate(Game& game, double gnp) {
  const GameRecord& g = game.record;
  double r = (gnp - 1000) / 1500 + 0.3;
  // A discount for prompt payment makes customers pay faster.
  if (g.receivablesDiscount == g.discountOption1)
    r *= 1.12;
  else if (g.receivablesDiscount == g.discountOption2)
    r *= 1.3;
  return r;
}

void AgeBills(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  for (int i = 11; i >= 1; --i) g.recentRevenue[i] = g.recentRevenue[i - 1];
  g.recentRevenue[0] = g.revenue;
  for (int j = 3; j >= 1; --j) {
    g.receivableAge[j] = g.receivableAge[j - 1];
    g.materialBillAge[j] = g.materialBillAge[j - 1];
    g.advertisingBillAge[j] = g.advertisingBillAge[j - 1];
  }
  // This month's sales, received materials and advertising are owed.
  g.receivableAge[0] = g.revenue;
  double bill = 0;
  for (int i = 1; i <= 4; ++i)
    bill += g.actual[2 + i] * static_cast<double>(Hist(g, MaterialPriceSeries(i), m));
  g.materialBillAge[0] = bill;
  g.advertisingBillAge[0] = g.advertisingExpense;
}

void CollectReceivables(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  double r = CollectionRate(game, Hist(g, series::gnpHistory, m));
  // Customers pay what is three months old, most of what is older and part of last month's.
  double a1 = g.receivableAge[1], a2 = g.receivableAge[2], a3 = g.receivableAge[3];
  double gross = a3 + (r + 0.1) * a2 + r * a1;
  g.receivableAge[3] = 0;
  g.receivableAge[2] = a2 - (r + 0.1) * a2;
  g.receivableAge[1] = a1 - r * a1;
  g.collections = (1 - g.receivablesDiscount) * gross;
  g.bookCash = g.bookCash + g.collections;
  g.discountsGiven = gross - g.collections;
  g.receivables = g.receivableAge[0] + g.receivableAge[1] + g.receivableAge[2];
  SetHistK(g, series::receivablesHistory, m, g.receivables);

  // Days of credit: the receivables counted back against the latest months' revenue.
  double days = 0, left = g.receivables;
  for (int j = 0; j < 12; ++j) {
    double month = g.recentRevenue[j];
    if (month >= left) {
      days += RealDiv(left, month) * 30;
      break;
    }
    days += 30;
    left -= month;
  }
  g.collectionDays = days;
}

void PaySuppliers(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  const double rate = g.latePenaltyRate;
  double paid[2] = {0, 0}, penalties = 0;
  for (int kind = 0; kind < 2; ++kind) {
    double age[4];
    for (int j = 0; j < 4; ++j) age[j] = kind == 0 ? g.materialBillAge[j] : g.advertisingBillAge[j];
    // Bills are due after 30 days; each month later costs a penalty.
    auto pay = [&](int j, double penaltyRate) {
      double penalty = penaltyRate * age[j];
      paid[kind] += age[j] + penalty;
      penalties += penalty;
      age[j] = 0;
    };
    pay(3, 2 * rate);
    if (g.payablesDays != 90) pay(2, rate);
    if (g.payablesDays == 30) pay(1, 0);
    for (int j = 0; j < 4; ++j) {
      if (kind == 0)
        g.materialBillAge[j] = age[j];
      else
        g.advertisingBillAge[j] = age[j];
    }
  }
  g.materialsPaid = paid[0];
  g.advertisingPaid = paid[1];
  g.bookCash = g.bookCash - (g.materialsPaid + g.advertisingPaid);
  g.latePenalties = penalties;
  double owed = 0;
  for (int j = 0; j < 3; ++j) owed += g.advertisingBillAge[j] + g.materialBillAge[j];
  g.payables = owed;
  SetHistK(g, series::payablesHistory, m, g.payables);
}

void ChargeInterest(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  // Loans cost the prime rate plus 15 percent of it.
  g.interestAndFees = Hist(g, series::primeRateHistory, m) / 10000.0 / 12 * g.bookLoans * 1.15;
  g.bookCash = g.bookCash - g.interestAndFees;
  // The bank lends a multiple of the company's net worth.
  double worth = g.bookCash + g.inventoryValue + g.receivables + g.bookFixedAssets -
                 (g.bookLoans + g.payables);
  g.creditLimit = worth > 0 ? worth * g.envParams[envParam::creditLimitPercent] : 0.0;
}

void CoverDeficit(Game& game) {
  GameRecord& g = game.record;
  const int m = Month(game);
  g.newLoans = 0;
  if (g.bookCash >= 0) {
    g.crisisMonths = 0;
    return;
  }
  double deficit = -g.bookCash;
  double unused = g.bookLoans < g.creditLimit ? g.creditLimit - g.bookLoans : 0.0;
  if (unused >= deficit) {
    // The bank covers the deficit within the credit line.
    g.bookCash = 0;
    g.bookLoans = g.bookLoans + deficit;
    g.newLoans = deficit;
    g.crisisMonths = 0;
    return;
  }
  // Beyond the credit line: a month of crisis, and a fee on what stays uncovered.
  g.crisisMonths = static_cast<int16_t>(g.crisisMonths + 1);
  if (unused > 0) {
    g.bookCash = g.bookCash + unused;
    g.bookLoans = g.bookLoans + unused;
  }
  double fee = -g.bookCash * g.overdraftRate;
  g.bookLoans = g.bookLoans + fee;
  g.interestAndFees = g.interestAndFees + fee;
  SetHistK(g, series::interestHistory, m, g.interestAndFees);
  g.newLoans = unused + fee;
}
