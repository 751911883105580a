/*
 * Settles a month's money: books revenue, interest and depreciation, then takes commissions,
 * overheads, budgets and labour out of bookCash. It reads the units sold, the quantities made and
 * the holding cost that FillOrders, Produce and BookProductionCosts leave in the record, so those
 * must run first.
 */
#include "sim/payroll.h"

#include <cmath>

#include "sim/game.h"
#include "sim/series.h"

double PlantOverheadOf(Game& game) {
  const GameRecord& g = game.record;
  // With 4 plants open, 2 closed and a saving of 0.75, the rate is charged for 0.25 * 2 + 4 = 4.5
  // plants.
  return ((1 - g.closedPlantSaving) * g.plantsClosed + g.plantsOpen) * g.overheadPerPlant +
         g.envParams[envParam::fixedPlantOverhead];
}

double PayrollAndExpenses(Game& game) {
  GameRecord& g = game.record;
  const int m = g.monthCounter - 1;
  g.revenue =
      static_cast<double>(Hist(g, series::priceHistory, m)) * Hist(g, series::unitsSoldHistory, m);
  SetHistK(g, series::revenueHistory, m, g.revenue);

  // The bank pays 90 percent of the prime rate on a positive balance.
  if (g.bookCash > 0) {
    // A stored rate of 800 counts as 8 percent a year: 120000 in cash earns 0.08 * 120000 / 12 *
    // 0.9 = 720.
    g.interestIncome = Hist(g, series::primeRateHistory, m) / 10000.0 * g.bookCash / 12 * 0.9;
    g.bookCash = g.bookCash + g.interestIncome;
  } else {
    g.interestIncome = 0;
  }

  // Closed plants depreciate too.
  g.depreciation = (g.plantsOpen + g.plantsClosed) * g.newPlantCost * 0.01388;
  g.bookFixedAssets = g.bookFixedAssets - g.depreciation;
  g.commissions =
      g.envParams[envParam::salesForceSalaried] == 0 ? g.revenue * g.commissionRate : 0.0;
  g.plantOverhead = PlantOverheadOf(game) + g.reopenSpend;

  // Pay the month's overheads and budgets; the reopening was paid when it was decided.
  double cash = g.bookCash;
  cash -= g.commissions;
  // plantOverhead already contains reopenSpend, so it is taken out again here; otherwise the
  // reopening would be paid twice.
  cash -= g.salesSalaryExpense + g.plantOverhead + g.rdSpend - g.reopenSpend;
  cash -= g.holdingCost + g.qualitySpend + g.techSpend + g.supplierSearchCost;
  cash -= g.marketResearchExpense + g.promotionExpense;

  // Labour: straight time, half-rate premium above normal capacity, idle pay
  // below half of it.
  const double hours[3] = {g.hoursFinal, g.hoursSemiA, g.hoursSemiB};
  const double wage = Hist(g, series::wageRateHistory, m);
  double straight = 0, overtimePremium = 0, idle = 0;
  for (int k = 0; k < 3; ++k) {
    g.overtimeFlag[k] = StoreInt16(g.overtime[k]);
    g.overtimePay[k] = 0;
    g.idlePay[k] = 0;
    double perUnit = wage * hours[k] / 100;
    double normal = g.capacityPerPlant[k] * g.plantsOpen;
    double made = g.actual[k];
    straight += made * perUnit;
    // With normal 1000 and perUnit 2, making 1200 adds a premium of 200 * 2 * 0.5 = 200, while
    // making 400 adds (500 - 400) * 2 = 200 of idle pay.
    if (g.overtimeFlag[k] != 0 && made > normal) {
      g.overtimePay[k] = (made - normal) * perUnit * 0.5;
      overtimePremium += g.overtimePay[k];
    }
    if (made < normal / 2) {
      g.idlePay[k] = (normal / 2 - made) * perUnit;
      idle += g.idlePay[k];
    }
  }
  g.bookCash = cash - (overtimePremium + idle + straight);
  g.idleCost = idle;
  g.overtimeCost = overtimePremium;
  g.wagesPaid = g.rdSpend + g.qualitySpend + g.techSpend + g.supplierSearchCost + g.holdingCost +
                overtimePremium + idle + straight + g.salesSalaryExpense;
  return g.wagesPaid;
}
