/*
 * Projects how much cash the coming month adds or drains, and totals that month's costs, from the
 * game record. RecomputeCashForecast starts from collected receivables, takes off bills, interest,
 * labour and budgets in turn, and stores the net flow with the planned output, sales and cost
 * items. MonthlyFixedCosts reads several of those stored items instead of deriving them, so a
 * decision changed in between leaves its total out of date.
 */
#include "sim/cash_forecast.h"

#include <cmath>

#include "sim/finance.h"
#include "sim/game.h"
#include "sim/payroll.h"
#include "sim/series.h"

namespace {
// The latest simulated month and the coming one (the last month of the course
// stands in for a month past its end).
int Latest(Game& game) { return game.record.monthCounter - 1; }
int Coming(Game& game) { return game.record.monthCounter; }
double Min(double a, double b) { return a < b ? a : b; }
}  // namespace

void RecomputeCashForecast(Game& game) {
  GameRecord& g = game.record;
  // Customers' payments, less the discount granted on them.
  double c = CollectionRate(game, Hist(g, series::gnpHistory, Latest(game)));
  // The oldest receivables come in whole, the middle ones at c + 0.1, the newest at c: with c =
  // 0.5 and 100 in each age, 100 + 60 + 50 = 210.
  double collections = g.receivableAge[2] + (c + 0.1) * g.receivableAge[1] + c * g.receivableAge[0];
  g.projectedDiscounts = collections * g.receivablesDiscount;
  double flow = collections - g.projectedDiscounts;

  // Bills falling due, with the penalties of late payment.
  const double rate = g.latePenaltyRate;
  double b2 = g.materialBillAge[2] + g.advertisingBillAge[2];
  double b1 = g.materialBillAge[1] + g.advertisingBillAge[1];
  double payments = b2 * (2 * rate + 1);
  g.projectedPenalties = b2 * rate * 2;
  // At 90 days only the oldest bills are paid; 60 days adds the middle ones with a single penalty,
  // and 30 days also the newest with none.
  if (g.payablesDays != 90) {
    payments = payments + (rate + 1) * b1;
    g.projectedPenalties = g.projectedPenalties + b1 * rate;
  }
  if (g.payablesDays == 30) payments = payments + g.advertisingBillAge[0] + g.materialBillAge[0];
  flow -= payments;

  // The rate is in hundredths of a percent a year: 1200 on loans of 50000 costs 500 a month.
  flow -= Hist(g, series::primeRateHistory, Latest(game)) / 10000.0 / 12 * g.loans;

  // Labour of the planned production, limited by capacity and input stocks.
  const double hours[3] = {g.hoursFinal, g.hoursSemiA, g.hoursSemiB};
  const double inputs[3] = {Min(g.stock[1], g.stock[2]), Min(g.stock[3], g.stock[4]),
                            Min(g.stock[5], g.stock[6])};
  const double wage = Hist(g, series::wageRateHistory, Coming(game));
  double labour = 0, overtimePremium = 0, idle = 0;
  for (int i = 0; i < 3; ++i) {
    double r = wage * hours[i] / 100;
    double k = std::trunc(g.capacityPerPlant[i] * g.plantsOpen);
    if (g.overtime[i] != 0) k = std::trunc(k * 1.5);
    double q = Min(Sched(g, 0, i + 1), k);
    double available = std::trunc(inputs[i]);
    if (q > available) q = available;
    g.projectedOutput[i] = StoreInt16(q);
    // Holds the usable final output only until the sales step below, which adds the stock to it
    // and overwrites it with expected sales.
    if (i == 0) g.plannedSalesUnits = StoreInt16(q * g.yield[0]);
    labour += q * r;
    double normal = g.capacityPerPlant[i] * g.plantsOpen;
    // Labour already has these units at the plain rate, so only the extra half is added: normal
    // 100, q 130 and r 2 give 260 plus 30.
    if (std::trunc(g.overtime[i]) != 0 && q > normal) overtimePremium += (q - normal) * r * 0.5;
    if (q < normal / 2) idle += (normal / 2 - q) * r;
  }
  flow -= overtimePremium + idle + labour;
  g.projectedOvertimePay = overtimePremium;
  g.projectedIdlePay = idle;

  // Expected sales: the demand, or what the stock and the month's output allow.
  double demand = Sched(g, 0, 0) + g.repeatOrders;
  double supply = g.plannedSalesUnits + g.stock[0];
  g.plannedSalesUnits = StoreInt16(demand >= supply ? supply : demand);

  const double price = Hist(g, series::priceHistory, Coming(game));
  if (g.envParams[envParam::salesForceSalaried] == 0)
    flow -= g.plannedSalesUnits * price * g.commissionRate;
  flow -= g.techBudget + g.qualityBudget + g.rdBudget;
  flow -= g.holdingCost;
  flow -= g.salesStaffSalaries;
  flow -= g.supplierSearchBudget + g.marketResearchSpend + g.promotionSpend;
  flow -= PlantOverheadOf(game);
  if (g.bookCash > 0)
    flow += Hist(g, series::primeRateHistory, Coming(game)) / 10000.0 * g.cash / 12 * 0.9;
  // A net change, without the opening cash; the coming month's own sales bring in nothing here.
  g.projectedCashFlow = flow;
}

double MonthlyFixedCosts(Game& game, bool withFinance) {
  const GameRecord& g = game.record;
  const double price = Hist(g, series::priceHistory, Coming(game));
  double t = g.techBudget + g.qualityBudget + g.rdBudget + g.advertisingBudget;
  t = g.fixedAssets * 0.01388 + g.inventoryValue * g.holdingRate + t + g.salesStaffSalaries;
  if (g.envParams[envParam::salesForceSalaried] == 0)
    t = t + g.plannedSalesUnits * price * g.commissionRate;
  if (withFinance)
    t = t + Hist(g, series::primeRateHistory, Latest(game)) / 10000.0 * g.bookLoans / 12;
  // Units lost to yield are charged at unit cost: 100 made at yield 0.9 and cost 5 add 50.
  t = PlantOverheadOf(game) + g.projectedOutput[0] * (1 - g.yield[0]) * g.unitCost + t;
  t = t + g.projectedOutput[1] * (1 - g.yield[1]) * g.unitCostSemiA +
      g.projectedOutput[2] * (1 - g.yield[2]) * g.unitCostSemiB;
  t = t + g.projectedIdlePay + g.projectedOvertimePay;
  if (withFinance) t = t + g.projectedPenalties + g.projectedDiscounts;
  t = t + g.promotionSpend + g.marketResearchSpend + g.supplierSearchBudget + g.reopenPaid;
  return t;
}
