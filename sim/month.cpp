#include "sim/month.h"

#include <cmath>

#include "data/rnd.h"
#include "sim/cash_forecast.h"
#include "sim/demand.h"
#include "sim/events.h"
#include "sim/finance.h"
#include "sim/memos.h"
#include "sim/payroll.h"
#include "sim/production.h"
#include "sim/schedules.h"
#include "sim/series.h"

namespace {
WarmUpDisplay g_warmUpDisplay = nullptr;

// The department decisions become the month's booked figures.
void BookDecisions() {
  GameRecord& g = g_game;
  g.techSpend = g.techBudget;
  g.bookCash = g.cash;
  g.bookLoans = g.loans;
  g.qualitySpend = g.qualityBudget;
  g.rdSpend = g.rdBudget;
  g.advertisingExpense = g.advertisingBudget;
  g.salesSalaryExpense = g.salesStaffSalaries;
  g.bookFixedAssets = g.fixedAssets;
  g.loanRepayment = g.loanRepayments;
  g.reopenSpend = g.reopenPaid;
  g.equipmentPaid = g.plantPurchasePaid;
  g.supplierSearchCost = g.supplierSearchBudget;
  g.marketResearchExpense = g.marketResearchSpend;
  g.promotionExpense = g.promotionSpend;
}

void ComputeUnitCosts(int m) {
  GameRecord& g = g_game;
  double wage = Hist(series::wageRateHistory, m) / 100.0;
  g.unitCostSemiA =
      Hist(MaterialPriceSeries(1), m) + Hist(MaterialPriceSeries(2), m) + wage * g.hoursSemiA;
  g.unitCostSemiB =
      Hist(MaterialPriceSeries(3), m) + Hist(MaterialPriceSeries(4), m) + wage * g.hoursSemiB;
  g.unitCost = wage * g.hoursFinal + g.unitCostSemiA + g.unitCostSemiB;
}

// Overheads of the month in the income statement's sense.
double TotalOverheads() {
  const GameRecord& g = g_game;
  return g.holdingCost + g.scrapCost + g.rdSpend + g.qualitySpend + g.techSpend + g.depreciation +
         g.plantOverhead + g.interestAndFees + g.discountsGiven + g.latePenalties + g.idleCost +
         g.overtimeCost + g.advertisingExpense + g.commissions + g.salesSalaryExpense +
         g.supplierSearchCost + g.marketResearchExpense + g.promotionExpense;
}

void AddToYearToDate() {
  GameRecord& g = g_game;
  g.ytd[ytdLine::revenue] += g.revenue;
  g.ytd[ytdLine::directCost] += g.directCost;
  g.ytd[ytdLine::depreciation] += g.depreciation;
  g.ytd[ytdLine::plantOverhead] += g.plantOverhead;
  g.ytd[ytdLine::interestAndFees] += g.interestAndFees;
  g.ytd[ytdLine::penaltiesAndDiscounts] += g.latePenalties + g.discountsGiven;
  g.ytd[ytdLine::productionCosts] += g.supplierSearchCost + g.overtimeCost + g.idleCost +
                                     g.scrapCost + g.holdingCost + g.qualitySpend + g.techSpend;
  g.ytd[ytdLine::researchSpend] += g.rdSpend;
  g.ytd[ytdLine::sellingCosts] += g.promotionExpense + g.marketResearchExpense +
                                  g.salesSalaryExpense + g.commissions + g.advertisingExpense;
  g.ytd[ytdLine::interestIncome] += g.interestIncome;
}

double NetWorthLessCapital() {
  const GameRecord& g = g_game;
  return g.bookCash + g.inventoryValue + g.receivables + g.bookFixedAssets - g.shareCapital -
         g.bookLoans - g.payables;
}

// Rate of return so far this year; a year without revenue counts as 0.
double ReturnThisYear() {
  const GameRecord& g = g_game;
  return g.ytd[ytdLine::revenue] == 0 ? 0.0 : g.profitYtd / g.ytd[ytdLine::revenue] * 100;
}

void UpdateCourseFigures(int M, int m) {
  GameRecord& g = g_game;
  double share = Hist(series::marketShareHistory, m) / 100.0;
  if (M == g.startMonth) {
    g.playerRecord.startShare[0] = share;
    g.playerRecord.startReturn[0] = ReturnThisYear();
  }
  g.playerRecord.cumRevenue[0] = g.playerRecord.cumRevenue[0] + g.revenue;
  g.playerRecord.cumProfit[0] = g.playerRecord.cumProfit[0] + g.netProfit;
  g.playerRecord.endShare[0] = share;
  g.playerRecord.endReturn[0] = ReturnThisYear();
}

// Series described by trend group g: the economy, market share and the lead times.
int TrendSeries(int group) { return group <= 9 ? group : (group == 10 ? 17 : group + 23); }

void UpdateTrendPoints(int M, int m) {
  for (int t = 0; t < 15; ++t) {
    const int s = TrendSeries(t);
    SetTrend(t, 0, M < 5 ? Hist(s, 1) : Hist(s, M - 4));
    SetTrend(t, 1, Hist(s, m));
    SetTrend(t, 2, M > 64 ? Hist(s, 72) : (Hist(s, M + 6) + Hist(s, M + 5)) / 2.0);
  }
}

void GroupOverheads() {
  GameRecord& g = g_game;
  g.productionOverhead = g.supplierSearchCost + g.depreciation + g.idleCost + g.qualitySpend +
                         g.techSpend + g.holdingCost + g.overtimeCost + g.scrapCost;
  g.adminOverhead = g.plantOverhead + g.rdSpend;
  g.sellingOverhead = g.advertisingExpense + g.commissions + g.salesSalaryExpense +
                      g.marketResearchExpense + g.promotionExpense;
  g.otherOverhead = g.discountsGiven + g.latePenalties + g.interestAndFees;
}

// Inventory turns a year, from the latest one or three months of direct cost.
void RecordInventoryTurns(int m, double inventory) {
  const GameRecord& g = g_game;
  double annualCost;
  if (Hist(series::directCostHistory, 3) == 0)
    annualCost = g.productionOverhead * 12 + Hist(series::directCostHistory, m) * 12000.0;
  else
    annualCost = g.productionOverhead * 12 +
                 (Hist(series::directCostHistory, m) + Hist(series::directCostHistory, m - 1) +
                  Hist(series::directCostHistory, m - 2)) *
                     4000.0;
  double turns = inventory == 0 ? 0.0 : annualCost / inventory;
  SetHist(series::inventoryTurnsHistory, m, turns * 10);
}
}  // namespace

void SetWarmUpDisplay(WarmUpDisplay display) { g_warmUpDisplay = display; }

void AdvanceMonth() {
  GameRecord& g = g_game;
  const int m = g.monthCounter;
  const int M = m + 1;
  g.monthCounter = static_cast<int16_t>(M);
  g.openingCash = g.bookCash;  // last month's closing cash, before the decisions are booked
  CompetitorPriceStep();
  BookDecisions();
  for (int i = 0; i < kMemoQueueLength; ++i) g.memoQueue[i] = -1;
  SupplierSearchStep();
  // One-off payments of the decision phase start the next month empty.
  g.loanRepayments = 0;
  g.plantPurchasePaid = 0;
  g.reopenPaid = 0;
  g.plantsOpenInt = StoreInt16(g.plantsOpen);
  g.plantsClosedInt = StoreInt16(g.plantsClosed);
  for (int i = 0; i < 7; ++i) g.reserveMonthsInt[i] = StoreInt16(g.reserveMonths[i]);
  const bool lineFault = TechnologyStep();
  QualityStep();
  const bool supplyFault = SupplyRiskStep();
  SetHist(series::unitHoursHistory, m, (g.hoursSemiA + g.hoursSemiB + g.hoursFinal) * 10);

  // Demand: the month's new orders.
  g.demandIndex = DemandIndex();
  SetHist(series::priceHistory, M,
          Hist(series::priceHistory, m));  // carried into the next decisions
  g.orders = StoreInt16(Hist(series::marketDemandHistory, m) * g.demandIndex);
  ComputeUnitCosts(m);
  const double revaluation = OpeningRevaluation();
  const int line = lineFault ? RND(1, 3) : 0;  // the line the fault stops
  const double demand = Hist(series::marketDemandHistory, m);
  SetHist(series::marketShareHistory, m, demand == 0 ? 0.0 : g.orders * 10000 / demand);

  // Operations, then next months' schedule.
  ProduceFinal(line);
  FillOrders();
  ProduceSemiFinished(line);
  ReceiveMaterials(supplyFault);
  ForecastSales();
  PlanProduction();
  PlanMaterialOrders();
  BookProductionCosts(revaluation);

  // Money of the month.
  PayrollAndExpenses();
  AgeBills();
  CollectReceivables();
  PaySuppliers();
  ChargeInterest();
  CoverDeficit();

  // Accounts of the month.
  if ((M - 2) % 12 == 0) {
    for (double& total : g.ytd) total = 0;
    g.profitYtd = 0;
  }
  AddToYearToDate();
  const double overheads = TotalOverheads();
  SetHistK(series::overheadsHistory, m, overheads);
  g.netProfit = g.revenue - g.directCost - overheads + g.interestIncome;
  SetHistK(series::profitHistory, m, g.netProfit);
  g.profitYtd = g.profitYtd + g.netProfit;
  SetHistK(series::loansHistory, m, g.bookLoans);
  // The first month fixes the share capital so that its retained earnings are its profit.
  if (M == 2) {
    g.shareCapital = g.bookCash + g.inventoryValue + g.receivables + g.bookFixedAssets -
                     g.payables - g.bookLoans - g.netProfit;
  }
  g.retainedEarnings = NetWorthLessCapital();
  SetHistK(series::retainedEarningsHistory, m, g.retainedEarnings);
  SetHistK(series::cashFlowHistory, m,
           g.newLoans + g.interestIncome + g.collections - g.advertisingPaid - g.commissions -
               g.wagesPaid - g.materialsPaid - g.interestAndFees - g.plantOverhead -
               g.loanRepayment);
  SetHistK(series::rdSpendHistory, m, g.rdSpend);
  SetHistK(series::qualitySpendHistory, m, g.qualitySpend);
  SetHistK(series::techSpendHistory, m, g.techSpend);
  SetHistK(series::advertisingHistory, m, g.advertisingExpense);
  SetHistK(series::interestHistory, m, g.interestAndFees);

  // The booked month becomes the starting point of the next decisions.
  g.cash = g.bookCash;
  g.loans = g.bookLoans;
  g.fixedAssets = g.bookFixedAssets;
  UpdateCourseFigures(M, m);
  if (m % 12 == 0 && M < g.startMonth && g_warmUpDisplay != nullptr) g_warmUpDisplay();
  UpdateTrendPoints(M, m);
  RecomputeCashForecast();
  GroupOverheads();
  RecordInventoryTurns(m, g.inventoryValue);
  g.ytd[ytdLine::productionOverhead] += g.productionOverhead;
  g.ytd[ytdLine::adminOverhead] += g.adminOverhead;
  g.ytd[ytdLine::sellingOverhead] += g.sellingOverhead;
  g.ytd[ytdLine::otherOverhead] += g.otherOverhead;
  MemoRules();
}

bool EndOfMonthDisplays(const EndOfMonthActions& a) {
  const GameRecord& g = g_game;
  if (g.monthCounter > g.endMonth) return false;
  auto on = [&](int k) { return g.envParams[k] == 1.0; };
  const bool quarter = g.monthCounter % 3 == 1;
  bool shown = false;
  // First the urgent memos, then the others, each if its switch is on.
  for (int pass = 0; pass < 2; ++pass) {
    if (!on(pass == 0 ? envParam::showUrgentMemos : envParam::showOtherMemos)) continue;
    for (int i = 0; i < kMemoQueueLength && g.memoQueue[i] != -1; ++i) {
      int memo = g.memoQueue[i];
      bool urgent = a.isUrgent && a.isUrgent(memo);
      if (urgent == (pass == 0) && a.showMemo) {
        a.showMemo(memo);
        shown = true;
      }
    }
  }
  auto show = [&](bool when, const std::function<void()>& action) {
    if (when && action) {
      action();
      shown = true;
    }
  };
  show(on(envParam::showDemandGraph) && quarter, a.showDemandGraph);
  show(on(envParam::showStatements) && quarter, a.showStatements);
  show(on(envParam::showCostReports) && quarter, a.showCostReports);
  bool shortage = false;
  for (int i = 0; i < 7; ++i) shortage |= g.planned[i] != g.actual[i];
  show(on(envParam::showShortages) && shortage, a.showShortages);
  return shown;
}

void StartWorkingValues() {
  GameRecord& g = g_game;
  g.techBudget = g.techSpend;
  g.cash = g.bookCash;
  g.loans = g.bookLoans;
  g.qualityBudget = g.qualitySpend;
  g.rdBudget = g.rdSpend;
  g.advertisingBudget = g.advertisingExpense;
  g.salesStaffSalaries = g.salesSalaryExpense;
  g.fixedAssets = g.bookFixedAssets;
  if (g.envParams[envParam::marketResearchFromStart] == 1.0)
    g.marketResearchSpend = g.envParams[envParam::marketResearchPrice];
  if (g.envParams[envParam::promotionFromStart] == 1.0)
    g.promotionSpend = g.envParams[envParam::promotionPrice];
  if (g.envParams[envParam::salesForceSalaried] != 0)
    g.salesStaffSalaries = g.envParams[envParam::salesStaffPayroll];
  if (g.supplierSearch != 0) g.supplierSearchBudget = g.envParams[envParam::supplierSearchPrice];
}

void RunWarmUp() {
  GameRecord& g = g_game;
  if (g.monthCounter == 0) g.monthCounter = 1;
  while (g.monthCounter < g.startMonth) AdvanceMonth();
}

CourseStatus CourseStatusNow() {
  const GameRecord& g = g_game;
  if (g.monthCounter > g.endMonth) return CourseStatus::Over;
  if (g.crisisMonths >= 3) return CourseStatus::Bankrupt;
  return CourseStatus::Running;
}
