/*
 * Simulates one company month at a time on the game record and says what to show after it.
 * AdvanceMonth books the department decisions, runs the physical flows, then the money, the
 * accounts and finally the memo rules, with each stage reading what earlier ones left in the
 * record. Most money figures exist twice: a working value that decisions change and a booked one
 * that the accounts use. RunWarmUp repeats the same step up to the player's first month, while
 * EndOfMonthDisplays and CourseStatusNow only read the record between months.
 */
#include "sim/month.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "data/rnd.h"
#include "sim/cash_forecast.h"
#include "sim/demand.h"
#include "sim/events.h"
#include "sim/finance.h"
#include "sim/game.h"
#include "sim/memos.h"
#include "sim/payroll.h"
#include "sim/production.h"
#include "sim/schedules.h"
#include "sim/series.h"

namespace {

// A working value the departments change during the month and the booked
// figure it becomes at the month's end, by their places in the record (the
// record is packed: the figures are copied as bytes).
struct BookedFigure {
  // Byte offsets into GameRecord. Both must name a double, because CopyFigure moves exactly
  // sizeof(double) bytes.
  size_t working, booked;
  bool restoredAtStart;  // a new session starts the working value from the booked one
};
// The rows marked false are not restored from last month's booking: the first three are one-off
// payments that AdvanceMonth clears, and the other three get their opening value, if they have
// one, from the environment in StartWorkingValues.
const BookedFigure kBookedFigures[] = {
    {offsetof(GameRecord, techBudget), offsetof(GameRecord, techSpend), true},
    {offsetof(GameRecord, cash), offsetof(GameRecord, bookCash), true},
    {offsetof(GameRecord, loans), offsetof(GameRecord, bookLoans), true},
    {offsetof(GameRecord, qualityBudget), offsetof(GameRecord, qualitySpend), true},
    {offsetof(GameRecord, rdBudget), offsetof(GameRecord, rdSpend), true},
    {offsetof(GameRecord, advertisingBudget), offsetof(GameRecord, advertisingExpense), true},
    {offsetof(GameRecord, salesStaffSalaries), offsetof(GameRecord, salesSalaryExpense), true},
    {offsetof(GameRecord, fixedAssets), offsetof(GameRecord, bookFixedAssets), true},
    {offsetof(GameRecord, loanRepayments), offsetof(GameRecord, loanRepayment), false},
    {offsetof(GameRecord, reopenPaid), offsetof(GameRecord, reopenSpend), false},
    {offsetof(GameRecord, plantPurchasePaid), offsetof(GameRecord, equipmentPaid), false},
    {offsetof(GameRecord, supplierSearchBudget), offsetof(GameRecord, supplierSearchCost), false},
    {offsetof(GameRecord, marketResearchSpend), offsetof(GameRecord, marketResearchExpense), false},
    {offsetof(GameRecord, promotionSpend), offsetof(GameRecord, promotionExpense), false},
};

// Destination comes before source. Copying bytes avoids forming a double pointer to a field that
// the packed record may leave unaligned.
void CopyFigure(GameRecord& g, size_t to, size_t from) {
  auto* bytes = reinterpret_cast<unsigned char*>(&g);
  std::memcpy(bytes + to, bytes + from, sizeof(double));
}

// The department decisions become the month's booked figures.
void BookDecisions(Game& game) {
  GameRecord& g = game.record;
  for (const BookedFigure& f : kBookedFigures) CopyFigure(g, f.booked, f.working);
}

// The wage series holds hundredths, so an entry of 1500 means 15.00 an hour. A and B must be
// costed first, since the final product contains one of each plus its own assembly hours.
void ComputeUnitCosts(Game& game, int m) {
  GameRecord& g = game.record;
  double wage = Hist(g, series::wageRateHistory, m) / 100.0;
  g.unitCostSemiA =
      Hist(g, MaterialPriceSeries(1), m) + Hist(g, MaterialPriceSeries(2), m) + wage * g.hoursSemiA;
  g.unitCostSemiB =
      Hist(g, MaterialPriceSeries(3), m) + Hist(g, MaterialPriceSeries(4), m) + wage * g.hoursSemiB;
  g.unitCost = wage * g.hoursFinal + g.unitCostSemiA + g.unitCostSemiB;
}

// Overheads of the month in the income statement's sense.
double TotalOverheads(Game& game) {
  // The same eighteen costs are split again in AddToYearToDate and in GroupOverheads. A cost added
  // here must be added to both, or the year's lines no longer agree with net profit.
  const GameRecord& g = game.record;
  return g.holdingCost + g.scrapCost + g.rdSpend + g.qualitySpend + g.techSpend + g.depreciation +
         g.plantOverhead + g.interestAndFees + g.discountsGiven + g.latePenalties + g.idleCost +
         g.overtimeCost + g.advertisingExpense + g.commissions + g.salesSalaryExpense +
         g.supplierSearchCost + g.marketResearchExpense + g.promotionExpense;
}

void AddToYearToDate(Game& game) {
  GameRecord& g = game.record;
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

// Assets less debts less share capital, which is what the balance sheet needs as retained earnings
// to balance.
double NetWorthLessCapital(Game& game) {
  const GameRecord& g = game.record;
  return g.bookCash + g.inventoryValue + g.receivables + g.bookFixedAssets - g.shareCapital -
         g.bookLoans - g.payables;
}

// Rate of return so far this year; a year without revenue counts as 0.
double ReturnThisYear(Game& game) {
  // A percentage of revenue: a profit of 5,000 on 100,000 gives 5. The zero test avoids dividing
  // by an empty year.
  const GameRecord& g = game.record;
  return g.ytd[ytdLine::revenue] == 0 ? 0.0 : g.profitYtd / g.ytd[ytdLine::revenue] * 100;
}

// The share series holds hundredths of a percent, so 2500 becomes 25.0. The cumulative sums grow
// in every simulated month, warm-up included.
void UpdateCourseFigures(Game& game, int M, int m) {
  GameRecord& g = game.record;
  double share = Hist(g, series::marketShareHistory, m) / 100.0;
  // The counter reaches startMonth at the end of the last warm-up month, so the player's starting
  // figures are those of the month just before taking over.
  if (M == g.startMonth) {
    g.playerRecord.startShare[0] = share;
    g.playerRecord.startReturn[0] = ReturnThisYear(game);
  }
  g.playerRecord.cumRevenue[0] = g.playerRecord.cumRevenue[0] + g.revenue;
  g.playerRecord.cumProfit[0] = g.playerRecord.cumProfit[0] + g.netProfit;
  g.playerRecord.endShare[0] = share;
  g.playerRecord.endReturn[0] = ReturnThisYear(game);
}

// Series described by trend group g: the economy, market share and the lead times.
int TrendSeries(int group) { return group <= 9 ? group : (group == 10 ? 17 : group + 23); }

// Each group gets three points: three months back, the latest month, and an outlook read from
// entries ahead of it. With M = 10 these are entry 6, entry 9 and the mean of entries 15 and 16.
void UpdateTrendPoints(Game& game, int M, int m) {
  for (int t = 0; t < 15; ++t) {
    const int s = TrendSeries(t);
    // Before M = 5 there is no entry three months back, so the first entry stands in.
    SetTrend(game.record, t, 0, M < 5 ? Hist(game.record, s, 1) : Hist(game.record, s, M - 4));
    SetTrend(game.record, t, 1, Hist(game.record, s, m));
    // From M = 65 on, the outlook is the single entry 72, so the reads ahead never pass that
    // entry.
    SetTrend(game.record, t, 2,
             M > 64 ? Hist(game.record, s, 72)
                    : (Hist(game.record, s, M + 6) + Hist(game.record, s, M + 5)) / 2.0);
  }
}

void GroupOverheads(Game& game) {
  GameRecord& g = game.record;
  g.productionOverhead = g.supplierSearchCost + g.depreciation + g.idleCost + g.qualitySpend +
                         g.techSpend + g.holdingCost + g.overtimeCost + g.scrapCost;
  g.adminOverhead = g.plantOverhead + g.rdSpend;
  g.sellingOverhead = g.advertisingExpense + g.commissions + g.salesSalaryExpense +
                      g.marketResearchExpense + g.promotionExpense;
  g.otherOverhead = g.discountsGiven + g.latePenalties + g.interestAndFees;
}

// Inventory turns a year, from the latest one or three months of direct cost.
void RecordInventoryTurns(Game& game, int m, double inventory) {
  // Direct cost is stored in thousands, so one month is scaled by 12 x 1000 and a sum of three by
  // 4 x 1000. Three months of 100 give 1,200,000; with overhead of 50,000 a month and stocks of
  // 300,000 that makes 6 turns.
  GameRecord& g = game.record;
  double annualCost;
  // A zero in entry 3 means there are not yet three months to average, so the latest month alone
  // is scaled up.
  if (Hist(g, series::directCostHistory, 3) == 0)
    annualCost = g.productionOverhead * 12 + Hist(g, series::directCostHistory, m) * 12000.0;
  else
    annualCost = g.productionOverhead * 12 + (Hist(g, series::directCostHistory, m) +
                                              Hist(g, series::directCostHistory, m - 1) +
                                              Hist(g, series::directCostHistory, m - 2)) *
                                                 4000.0;
  double turns = inventory == 0 ? 0.0 : annualCost / inventory;
  // Kept tenfold, so 6 turns are stored as 60; MemoRules compares its parameter with this scaled
  // figure.
  SetHist(g, series::inventoryTurnsHistory, m, turns * 10);
}
}  // namespace

// m is the month being simulated and M the next one. The counter moves first because the planning
// steps and MemoRules find the current month as monthCounter - 1.
void AdvanceMonth(Game& game) {
  GameRecord& g = game.record;
  const int m = g.monthCounter;
  const int M = m + 1;
  g.monthCounter = static_cast<int16_t>(M);
  // Reseeding by month makes the draws independent of how many numbers earlier months used. It has
  // to happen before the first step that may draw.
  if (game.classSeed != 0) game.random.Reseed(MonthSeed(game.classSeed, M));
  g.openingCash = g.bookCash;  // last month's closing cash, before the decisions are booked
  CompetitorPriceStep(game);
  // Must run before the one-off payments are cleared below, or zeros would be booked for them.
  BookDecisions(game);
  // PostMemo takes the first -1 as the free slot, so the queue is emptied before this month's
  // rules post to it.
  for (int i = 0; i < kMemoQueueLength; ++i) g.memoQueue[i] = -1;
  SupplierSearchStep(game);
  // One-off payments of the decision phase start the next month empty.
  g.loanRepayments = 0;
  g.plantPurchasePaid = 0;
  g.reopenPaid = 0;
  g.plantsOpenInt = StoreInt16(g.plantsOpen);
  g.plantsClosedInt = StoreInt16(g.plantsClosed);
  for (int i = 0; i < 7; ++i) g.reserveMonthsInt[i] = StoreInt16(g.reserveMonths[i]);
  const bool lineFault = TechnologyStep(game);
  QualityStep(game);
  const bool supplyFault = SupplyRiskStep(game);
  // Stored tenfold: 7.0 hours in total become 70.
  SetHist(g, series::unitHoursHistory, m, (g.hoursSemiA + g.hoursSemiB + g.hoursFinal) * 10);

  // Demand: the month's new orders.
  g.demandIndex = DemandIndex(game);
  SetHist(g, series::priceHistory, M,
          Hist(g, series::priceHistory, m));  // carried into the next decisions
  g.orders = StoreInt16(Hist(g, series::marketDemandHistory, m) * g.demandIndex);
  ComputeUnitCosts(game, m);
  // Needs the new unit costs from the line above and stocks that production has not yet touched.
  const double revaluation = OpeningRevaluation(game);
  // Drawn only after a fault, so a month without one uses no random number here.
  const int line = lineFault ? game.random.Draw(1, 3) : 0;  // the line the fault stops
  const double demand = Hist(g, series::marketDemandHistory, m);
  // In hundredths of a percent: 250 orders from a demand of 1000 give 2500.
  SetHist(g, series::marketShareHistory, m, demand == 0 ? 0.0 : g.orders * 10000 / demand);

  // Operations, then next months' schedule.
  ProduceFinal(game, line);
  FillOrders(game);
  // Runs after assembly, so units made now can be assembled next month at the earliest. Materials
  // arrive later still and likewise wait a month.
  ProduceSemiFinished(game, line);
  ReceiveMaterials(game, supplyFault);
  ForecastSales(game);
  // The order matters: the forecast fills the sales column, the production plan is built on it,
  // and the material orders are built on the plans for A and B.
  PlanProduction(game);
  PlanMaterialOrders(game);
  BookProductionCosts(game, revaluation);

  // Money of the month.
  PayrollAndExpenses(game);
  AgeBills(game);
  CollectReceivables(game);
  PaySuppliers(game);
  ChargeInterest(game);
  // Comes last, when receipts, supplier payments and interest have settled how much cash is short.
  CoverDeficit(game);

  // Accounts of the month.
  if ((M - 2) % 12 == 0) {
    // True for M = 2, 14, 26, when months 1, 13 and 25 are booked. The totals must be cleared
    // before the new year's first month is added.
    for (double& total : g.ytd) total = 0;
    g.profitYtd = 0;
  }
  AddToYearToDate(game);
  const double overheads = TotalOverheads(game);
  SetHistK(g, series::overheadsHistory, m, overheads);
  // Interest income is not part of the overheads and is added separately.
  g.netProfit = g.revenue - g.directCost - overheads + g.interestIncome;
  SetHistK(g, series::profitHistory, m, g.netProfit);
  g.profitYtd = g.profitYtd + g.netProfit;
  SetHistK(g, series::loansHistory, m, g.bookLoans);
  // The first month fixes the share capital so that its retained earnings are its profit.
  if (M == 2) {
    // With net assets of 500,000 and a profit of 20,000 the capital becomes 480,000, leaving
    // 20,000 retained. Later changes in net worth all go to retained earnings.
    g.shareCapital = g.bookCash + g.inventoryValue + g.receivables + g.bookFixedAssets -
                     g.payables - g.bookLoans - g.netProfit;
  }
  g.retainedEarnings = NetWorthLessCapital(game);
  SetHistK(g, series::retainedEarningsHistory, m, g.retainedEarnings);
  // Uses the booked loanRepayment, because the working loanRepayments was already cleared after
  // booking.
  SetHistK(g, series::cashFlowHistory, m,
           g.newLoans + g.interestIncome + g.collections - g.advertisingPaid - g.commissions -
               g.wagesPaid - g.materialsPaid - g.interestAndFees - g.plantOverhead -
               g.loanRepayment);
  SetHistK(g, series::rdSpendHistory, m, g.rdSpend);
  SetHistK(g, series::qualitySpendHistory, m, g.qualitySpend);
  SetHistK(g, series::techSpendHistory, m, g.techSpend);
  SetHistK(g, series::advertisingHistory, m, g.advertisingExpense);
  SetHistK(g, series::interestHistory, m, g.interestAndFees);

  // The booked month becomes the starting point of the next decisions.
  g.cash = g.bookCash;
  // The finance steps changed the booked balances, so these are copied back; otherwise the next
  // BookDecisions would overwrite them with old values.
  g.loans = g.bookLoans;
  g.fixedAssets = g.bookFixedAssets;
  UpdateCourseFigures(game, M, m);
  // M must still be below startMonth, so a warm-up of exactly twelve months shows nothing.
  if (m % 12 == 0 && M < g.startMonth && game.run.warmUpDisplay != nullptr)
    game.run.warmUpDisplay();
  UpdateTrendPoints(game, M, m);
  RecomputeCashForecast(game);
  GroupOverheads(game);
  // Needs productionOverhead from GroupOverheads just before.
  RecordInventoryTurns(game, m, g.inventoryValue);
  // These four lines hold the same costs again under another grouping, so they must not be added
  // to the lines filled by AddToYearToDate.
  g.ytd[ytdLine::productionOverhead] += g.productionOverhead;
  g.ytd[ytdLine::adminOverhead] += g.adminOverhead;
  g.ytd[ytdLine::sellingOverhead] += g.sellingOverhead;
  g.ytd[ytdLine::otherOverhead] += g.otherOverhead;
  MemoRules(game);
}

// Nothing is shown once the counter has passed endMonth, so the last month of the course brings no
// displays.
bool EndOfMonthDisplays(Game& game, const EndOfMonthActions& a) {
  const GameRecord& g = game.record;
  if (g.monthCounter > g.endMonth) return false;
  auto on = [&](int k) { return g.envParams[k] == 1.0; };
  // The counter already points at the next month: 4, 7 and 10 follow months 3, 6 and 9.
  const bool quarter = g.monthCounter % 3 == 1;
  bool shown = false;
  // First the urgent memos, then the others, each if its switch is on.
  for (int pass = 0; pass < 2; ++pass) {
    if (!on(pass == 0 ? envParam::showUrgentMemos : envParam::showOtherMemos)) continue;
    for (int i = 0; i < kMemoQueueLength && g.memoQueue[i] != -1; ++i) {
      int memo = g.memoQueue[i];
      // Without an isUrgent callback every memo counts as not urgent and waits for the second
      // pass.
      bool urgent = a.isUrgent && a.isUrgent(memo);
      if (urgent == (pass == 0) && a.showMemo) {
        a.showMemo(memo);
        shown = true;
      }
    }
  }
  // A display without a callback is skipped and does not count as shown.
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

// The booked figures are restored first, so that the environment's choices below can replace them.
void StartWorkingValues(Game& game) {
  GameRecord& g = game.record;
  for (const BookedFigure& f : kBookedFigures)
    if (f.restoredAtStart) CopyFigure(g, f.working, f.booked);
  if (g.envParams[envParam::marketResearchFromStart] == 1.0)
    g.marketResearchSpend = g.envParams[envParam::marketResearchPrice];
  if (g.envParams[envParam::promotionFromStart] == 1.0)
    g.promotionSpend = g.envParams[envParam::promotionPrice];
  // Replaces the salaries just restored from the booked figure.
  if (g.envParams[envParam::salesForceSalaried] != 0)
    g.salesStaffSalaries = g.envParams[envParam::salesStaffPayroll];
  if (g.supplierSearch != 0) g.supplierSearchBudget = g.envParams[envParam::supplierSearchPrice];
}

// With startMonth 13 this simulates months 1 to 12 and stops with the counter at 13. A game
// already at or past its start month is left as it is.
void RunWarmUp(Game& game, WarmUpDisplay display) {
  GameRecord& g = game.record;
  game.run.warmUpDisplay = display;
  if (g.monthCounter == 0) g.monthCounter = 1;
  while (g.monthCounter < g.startMonth) AdvanceMonth(game);
  // Cleared so that no later month can call a display meant for the warm-up.
  game.run.warmUpDisplay = nullptr;
}

// The end of the course is tested first, so a company in crisis after the last month is reported
// as Over, not Bankrupt.
CourseStatus CourseStatusNow(Game& game) {
  const GameRecord& g = game.record;
  if (g.monthCounter > g.endMonth) return CourseStatus::Over;
  if (g.crisisMonths >= 3) return CourseStatus::Bankrupt;
  return CourseStatus::Running;
}
