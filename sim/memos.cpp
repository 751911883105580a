#include "sim/memos.h"

#include "data/rnd.h"
#include "sim/series.h"

namespace {
constexpr int16_t kInterval[memo::kCount] = {3, 3,  3,  1, 2, 4, 9, 6,  8, 12, 9,  1, 1,
                                             1, 1,  7,  1, 1, 3, 4, 6,  6, 1,  12, 6, 12,
                                             1, 16, 12, 1, 3, 1, 1, 12, 1, 8,  8,  1, 1};

double UnusedCredit() {
  const GameRecord& g = g_game;
  return g.bookLoans < g.creditLimit ? g.creditLimit - g.bookLoans : 0.0;
}

// Managers' reviews of the economy, the product market and the materials market in rotation.
void ReviewMemos(int M) {
  if (M <= 4) return;
  if (M % 3 == 2) PostMemo(memo::EconomicOverview);
  if (M % 3 == 1) PostMemo(memo::ProductMarket);
  if (M % 3 == 0) PostMemo(memo::MaterialsMarket);
}

// Customers turned away or kept waiting.
void OrderMemos() {
  if (g_game.lostOrders != 0) PostMemo(memo::LostOrders);
  if (g_game.repeatOrders != 0) PostMemo(memo::RepeatOrders);
}

// Deliveries or production that fell short of the plan.
void ShortageMemos() {
  bool materials = false, products = false;
  for (int i = 3; i < 7; ++i) materials |= g_game.planned[i] != g_game.actual[i];
  for (int i = 0; i < 3; ++i) products |= g_game.planned[i] != g_game.actual[i];
  if (materials) PostMemo(memo::MaterialShortages);
  if (products) PostMemo(memo::SemiFinishedShortages);
}

// The product is getting ordinary / customers unhappy while spending does not grow.
void ProductStandingMemos(int M, int m) {
  if (M <= 4) return;
  if (Hist(series::uniquenessHistory, m) < g_game.envParams[envParam::memoUniquenessBelow] &&
      Hist(series::rdSpendHistory, m) <= Hist(series::rdSpendHistory, m - 3))
    PostMemo(memo::Uniqueness);
  if (Hist(series::satisfactionHistory, m) < g_game.envParams[envParam::memoSatisfactionBelow] &&
      Hist(series::qualitySpendHistory, m) <= Hist(series::qualitySpendHistory, m - 3))
    PostMemo(memo::Satisfaction);
}

// Stock of some material will run out before a new order can arrive.
void ReserveStockMemo(int m) {
  const GameRecord& g = g_game;
  for (int i = 1; i <= 4; ++i) {
    double lead = Hist(LeadTimeSeries(i), m);
    if (lead >= g.reserveMonths[2 + i] * g.envParams[envParam::memoReserveMultiplier] &&
        lead > RealDiv(g.stock[2 + i], g.orders)) {
      if (RND(1, 2) == 1) {
        PostMemo(memo::ReserveStocks);
        return;
      }
    }
  }
}

// Salaried staff would be cheaper than agents, or the other way round.
void SalesForceMemos(int m) {
  const GameRecord& g = g_game;
  double payroll = g.envParams[envParam::salesStaffPayroll];
  double commissionPerUnit = Hist(series::priceHistory, m) * g.commissionRate;
  double salaried = g.envParams[envParam::salesForceSalaried];
  if (RealDiv(payroll * 1.05, g.orders) < commissionPerUnit && salaried == 0 && RND(1, 3) == 1)
    PostMemo(memo::SalesStaff);
  if (RealDiv(payroll * 0.95, g.orders) > commissionPerUnit && salaried > 0 && RND(1, 3) == 1)
    PostMemo(memo::SalesAgents);
}
}  // namespace

int MemoInterval(int code) { return code >= 0 && code < memo::kCount ? kInterval[code] : 0; }

void PostMemo(int code) {
  if (code < 0 || code >= memo::kCount) return;
  GameRecord& g = g_game;
  if (g.memoLastMonth[code] + kInterval[code] > g.monthCounter) return;
  g.memoLastMonth[code] = g.monthCounter;
  for (int i = 0; i < kMemoQueueLength - 1; ++i) {
    if (g.memoQueue[i] == code) return;
    if (g.memoQueue[i] == -1) {
      g.memoQueue[i] = static_cast<int16_t>(code);
      return;
    }
  }
}

void MemoRules() {
  GameRecord& g = g_game;
  const int M = g.monthCounter, m = M - 1;
  ReviewMemos(M);
  OrderMemos();
  ShortageMemos();
  ProductStandingMemos(M, m);
  if (g.idleCost != 0) PostMemo(memo::IdleTime);

  // Cash crisis ahead: the coming month's cash flow is more than cash and credit can carry.
  double unused = UnusedCredit();
  if (g.projectedCashFlow + g.bookCash + unused < 0) PostMemo(memo::CashCrisis);
  // Cash could repay the loans.
  if (g.bookLoans * 1.2 < g.bookCash && g.bookLoans > 1) PostMemo(memo::RepayLoans);

  // Price far above the competitor's: advise a cut (the draw only then).
  double priceRatio =
      RealDiv(Hist(series::priceHistory, m), Hist(series::competitorPriceHistory, m));
  if (priceRatio > g.envParams[envParam::memoPriceAbovePercent] && RND(1, 3) == 1)
    PostMemo(memo::PriceCut);
  // Market share fell over three months.
  if (M > 4 && Trend(10, 0) - Trend(10, 1) > g.envParams[envParam::memoShareDropPercent])
    PostMemo(memo::MarketShare);
  // Price well below the competitor's: room for profit.
  if (priceRatio < g.envParams[envParam::memoPriceBelowPercent]) PostMemo(memo::RaiseProfit);
  if (g.newLoans != 0) PostMemo(memo::CreditUse);
  if (Hist(series::inventoryTurnsHistory, m) < g.envParams[envParam::memoTurnsBelow])
    PostMemo(memo::ReduceStocks);
  if (g.bookCash < 0) PostMemo(memo::CreditExceeded);
  if (Hist(series::profitHistory, m) < 0) PostMemo(memo::Losses);
  ReserveStockMemo(m);
  // Expected sales fall short of the forecast demand.
  if (g.plannedSalesUnits < Sched(0, 0) + g.repeatOrders) PostMemo(memo::ShortageWarning);
  // Little of the credit line is left.
  if (unused > 0 && unused / g.creditLimit < g.envParams[envParam::memoUnusedCreditBelowPercent])
    PostMemo(memo::CreditLimit);
  SalesForceMemos(m);
}
