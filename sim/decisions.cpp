#include "sim/decisions.h"

#include <cmath>

#include "sim/game.h"
#include "sim/series.h"

namespace {
bool ValidBudget(double amount) {
  return std::isfinite(amount) && amount >= 0 && amount <= kMaxBudget;
}
double UnusedCredit(Game& game) {
  const GameRecord& g = game.record;
  double unused = g.creditLimit - g.loans;
  return unused > 0 ? unused : 0.0;
}
}  // namespace

bool SetPayablesPeriod(Game& game, int option) {
  if (option < 0 || option > 2) return false;
  game.record.payablesDays = 30 + 30 * option;
  return true;
}

bool SetReceivablesDiscount(Game& game, int option) {
  GameRecord& g = game.record;
  if (option < 0 || option > 2) return false;
  g.receivablesDiscount = option == 0 ? 0.0 : option == 1 ? g.discountOption1 : g.discountOption2;
  return true;
}

// The screen shows the loans rounded to whole dollars, half up: whatever shows
// as a dollar or more can be repaid, and typing the amount shown repays it.
bool CanRepayLoans(Game& game) { return game.record.loans >= 0.5; }

RepayResult RepayLoans(Game& game, double amount) {
  GameRecord& g = game.record;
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

void SetSupplierSearch(Game& game, bool search) {
  GameRecord& g = game.record;
  g.supplierSearch = search ? 1.0 : 0.0;
  g.supplierSearchBudget = g.supplierSearch == 1.0 ? g.supplierSearchPrice() : 0.0;
}

bool StepReserveLevel(Game& game, int item, int step) {
  GameRecord& g = game.record;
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

bool ToggleOvertime(Game& game, int product) {
  GameRecord& g = game.record;
  if (product < 0 || product > 2) return false;
  g.overtime[product] = g.overtime[product] != 0 ? 0.0 : 1.0;
  return true;
}

double NextPlantPrice(Game& game) {
  const GameRecord& g = game.record;
  return std::trunc(g.plantsClosed) != 0 ? g.reopenCost : g.newPlantCost;
}

double AvailableFunds(Game& game) { return game.record.cash + UnusedCredit(game); }

PlantResult OpenPlant(Game& game) {
  GameRecord& g = game.record;
  const bool reopen = std::trunc(g.plantsClosed) != 0;
  const double price = NextPlantPrice(game);
  if (AvailableFunds(game) < price) return PlantResult::NotEnoughFunds;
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

bool CanClosePlant(Game& game) { return game.record.minPlantsOpen < game.record.plantsOpen; }

bool ClosePlant(Game& game) {
  GameRecord& g = game.record;
  if (!CanClosePlant(game)) return false;
  g.plantsOpen = g.plantsOpen - 1;
  g.plantsClosed = g.plantsClosed + 1;
  return true;
}

bool SetTechBudget(Game& game, double amount) {
  if (!ValidBudget(amount)) return false;
  game.record.techBudget = amount;
  return true;
}

bool SetQualityBudget(Game& game, double amount) {
  if (!ValidBudget(amount)) return false;
  game.record.qualityBudget = amount;
  return true;
}

bool SetRdBudget(Game& game, double amount) {
  if (!ValidBudget(amount)) return false;
  game.record.rdBudget = amount;
  return true;
}

PriceResult SetPrice(Game& game, double price) {
  GameRecord& g = game.record;
  const int coming = g.monthCounter;
  // The price field takes five digits; the decision element must exist.
  if (!std::isfinite(price) || price < 0 || price > 99999 || coming < 1 || coming > kLastMonth)
    return PriceResult::Invalid;
  double latestCompetitor = Hist(g, series::competitorPriceHistory, coming - 1);
  if (RealDiv(price, latestCompetitor) > 1.4) return PriceResult::TooHigh;
  // The price series holds 16-bit values: a dearer price could not be kept.
  if (price > 32767) return PriceResult::TooHigh;
  SetHist(g, series::priceHistory, coming, price);
  return PriceResult::Accepted;
}

bool SetAdvertisingBudget(Game& game, double amount) {
  if (!ValidBudget(amount)) return false;
  game.record.advertisingBudget = amount;
  return true;
}

void SetMarketResearch(Game& game, bool buy) {
  game.record.marketResearchSpend = buy ? game.record.marketResearchPrice() : 0.0;
}

void SetPromotion(Game& game, bool start) {
  game.record.promotionSpend = start ? game.record.promotionPrice() : 0.0;
}

void SetSalesForce(Game& game, bool salaried) {
  GameRecord& g = game.record;
  g.envParams[envParam::salesForceSalaried] = salaried ? 1.0 : 0.0;
  g.salesStaffSalaries = salaried ? g.salesStaffPayroll() : 0.0;
}
