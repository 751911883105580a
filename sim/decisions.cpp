#include "sim/decisions.h"

#include <cmath>

#include "sim/series.h"

namespace {
bool ValidBudget(double amount) {
  return std::isfinite(amount) && amount >= 0 && amount <= kMaxBudget;
}
double UnusedCredit() {
  const GameRecord& g = g_game;
  double unused = g.creditLimit - g.loans;
  return unused > 0 ? unused : 0.0;
}
}  // namespace

bool SetPayablesPeriod(int option) {
  if (option < 0 || option > 2) return false;
  g_game.payablesDays = 30 + 30 * option;
  return true;
}

bool SetReceivablesDiscount(int option) {
  GameRecord& g = g_game;
  if (option < 0 || option > 2) return false;
  g.receivablesDiscount = option == 0 ? 0.0 : option == 1 ? g.discountOption1 : g.discountOption2;
  return true;
}

// The screen shows the loans rounded to whole dollars, half up: whatever shows
// as a dollar or more can be repaid, and typing the amount shown repays it.
bool CanRepayLoans() { return g_game.loans >= 0.5; }

RepayResult RepayLoans(double amount) {
  GameRecord& g = g_game;
  // Up to 49 cents over the cash is let through (rounding of the typed amount).
  if (amount - 0.49 > g.cash) return RepayResult::NotEnoughCash;
  if (amount - 0.5 > g.loans) return RepayResult::MoreThanLoans;
  // A remainder of less than a dollar either way would stay on the books for
  // ever: the repayment takes the loans to exactly 0.
  const double paid = std::fabs(g.loans - amount) < 1 ? g.loans : amount;
  g.loans = g.loans - paid;
  g.cash = g.cash - paid;
  g.loanRepayments = g.loanRepayments + paid;
  return RepayResult::Accepted;
}

void SetSupplierSearch(bool search) {
  GameRecord& g = g_game;
  g.supplierSearch = search ? 1.0 : 0.0;
  g.supplierSearchBudget = g.supplierSearch == 1.0 ? g.supplierSearchPrice() : 0.0;
}

bool StepReserveLevel(int item, int step) {
  GameRecord& g = g_game;
  if (item < 0 || item > 6) return false;
  double level = g.reserveMonths[item];
  if (step > 0 && level < 9) {
    g.reserveMonths[item] = level + 1;
    return true;
  }
  if (step < 0 && level != 0) {
    g.reserveMonths[item] = level - 1;
    return true;
  }
  return false;
}

bool ToggleOvertime(int product) {
  GameRecord& g = g_game;
  if (product < 0 || product > 2) return false;
  g.overtime[product] = g.overtime[product] != 0 ? 0.0 : 1.0;
  return true;
}

double NextPlantPrice() {
  const GameRecord& g = g_game;
  return std::trunc(g.plantsClosed) != 0 ? g.reopenCost : g.newPlantCost;
}

double AvailableFunds() { return g_game.cash + UnusedCredit(); }

PlantResult OpenPlant() {
  GameRecord& g = g_game;
  const bool reopen = std::trunc(g.plantsClosed) != 0;
  const double price = NextPlantPrice();
  if (AvailableFunds() < price) return PlantResult::NotEnoughFunds;
  // Paid from cash first; the bank lends the rest.
  if (g.cash >= price) {
    g.cash = g.cash - price;
  } else {
    g.loans = g.loans + (price - g.cash);
    g.cash = 0;
  }
  g.plantsOpen = g.plantsOpen + 1;
  if (reopen) {
    g.reopenPaid = g.reopenPaid + price;
    g.plantsClosed = g.plantsClosed - 1;
    return PlantResult::Reopened;
  }
  g.fixedAssets = g.fixedAssets + price;
  g.plantPurchasePaid = g.plantPurchasePaid + price;
  return PlantResult::Built;
}

bool CanClosePlant() { return g_game.minPlantsOpen < g_game.plantsOpen; }

bool ClosePlant() {
  GameRecord& g = g_game;
  if (!CanClosePlant()) return false;
  g.plantsOpen = g.plantsOpen - 1;
  g.plantsClosed = g.plantsClosed + 1;
  return true;
}

bool SetTechBudget(double amount) {
  if (!ValidBudget(amount)) return false;
  g_game.techBudget = amount;
  return true;
}

bool SetQualityBudget(double amount) {
  if (!ValidBudget(amount)) return false;
  g_game.qualityBudget = amount;
  return true;
}

bool SetRdBudget(double amount) {
  if (!ValidBudget(amount)) return false;
  g_game.rdBudget = amount;
  return true;
}

PriceResult SetPrice(double price) {
  GameRecord& g = g_game;
  const int coming = g.monthCounter;
  // The price field takes five digits; the decision element must exist.
  if (!std::isfinite(price) || price < 0 || price > 99999 || coming < 1 || coming > kLastMonth)
    return PriceResult::Invalid;
  double latestCompetitor = Hist(series::competitorPriceHistory, coming - 1);
  if (RealDiv(price, latestCompetitor) > 1.4) return PriceResult::TooHigh;
  // The price series holds 16-bit values: a dearer price could not be kept.
  if (price > 32767) return PriceResult::TooHigh;
  SetHist(series::priceHistory, coming, price);
  return PriceResult::Accepted;
}

bool SetAdvertisingBudget(double amount) {
  if (!ValidBudget(amount)) return false;
  g_game.advertisingBudget = amount;
  return true;
}

void SetMarketResearch(bool buy) {
  g_game.marketResearchSpend = buy ? g_game.marketResearchPrice() : 0.0;
}

void SetPromotion(bool start) { g_game.promotionSpend = start ? g_game.promotionPrice() : 0.0; }

void SetSalesForce(bool salaried) {
  GameRecord& g = g_game;
  g.envParams[envParam::salesForceSalaried] = salaried ? 1.0 : 0.0;
  g.salesStaffSalaries = salaried ? g.salesStaffPayroll() : 0.0;
}
