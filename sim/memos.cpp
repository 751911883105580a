#include "sim/memos.h"

#include "data/rnd.h"
#include "sim/game.h"
#include "sim/series.h"

namespace {
constexpr int16_t kInterval[memo::kCount] = {3, 3,  3,  1, 2, 4, 9, 6,  8, 12, 9,  1, 1,
                                             1, 1,  7,  1, 1, 3, 4, 6,  6, 1,  12, 6, 12,
                                             1, 16, 12, 1, 3, 1, 1, 12, 1, 8,  8,  1, 1};

double UnusedCredit(Game& game) {
  const GameRecord& g = game.record;
  return g.bookLoans < g.creditLimit ? g.creditLimit - g.bookLoans : 0.0;
}

// Managers' reviews of the economy, the product market and the materials market in rotation.
void ReviewMemos(Game& game, int M) {
  if (M <= 4) return;
  if (M % 3 == 2) PostMemo(game, memo::EconomicOverview);
  if (M % 3 == 1) PostMemo(game, memo::ProductMarket);
  if (M % 3 == 0) PostMemo(game, memo::MaterialsMarket);
}

// Customers turned away or kept waiting.
void OrderMemos(Game& game) {
  if (game.record.lostOrders != 0) PostMemo(game, memo::LostOrders);
  if (game.record.repeatOrders != 0) PostMemo(game, memo::RepeatOrders);
}

// Deliveries or production that fell short of the plan.
void ShortageMemos(Game& game) {
  bool materials = false, products = false;
  for (int i = 3; i < 7; ++i) materials |= game.record.planned[i] != game.record.actual[i];
  for (int i = 0; i < 3; ++i) products |= game.record.planned[i] != game.record.actual[i];
  if (materials) PostMemo(game, memo::MaterialShortages);
  if (products) PostMemo(game, memo::SemiFinishedShortages);
}

// The product is getting ordinary / customers unhappy while spending does not grow.
void ProductStandingMemos(Game& game, int M, int m) {
  if (M <= 4) return;
  if (Hist(game.record, series::uniquenessHistory, m) <
          game.record.envParams[envParam::memoUniquenessBelow] &&
      Hist(game.record, series::rdSpendHistory, m) <=
          Hist(game.record, series::rdSpendHistory, m - 3))
    PostMemo(game, memo::Uniqueness);
  if (Hist(game.record, series::satisfactionHistory, m) <
          game.record.envParams[envParam::memoSatisfactionBelow] &&
      Hist(game.record, series::qualitySpendHistory, m) <=
          Hist(game.record, series::qualitySpendHistory, m - 3))
    PostMemo(game, memo::Satisfaction);
}

// Stock of some material will run out before a new order can arrive.
void ReserveStockMemo(Game& game, int m) {
  const GameRecord& g = game.record;
  for (int i = 1; i <= 4; ++i) {
    double lead = Hist(g, LeadTimeSeries(i), m);
    if (lead >= g.reserveMonths[2 + i] * g.envParams[envParam::memoReserveMultiplier] &&
        lead > RealDiv(g.stock[2 + i], g.orders)) {
      if (game.random.Draw(1, 2) == 1) {
        PostMemo(game, memo::ReserveStocks);
        return;
      }
    }
  }
}

// Salaried staff would be cheaper than agents, or the other way round.
void SalesForceMemos(Game& game, int m) {
  const GameRecord& g = game.record;
  double payroll = g.envParams[envParam::salesStaffPayroll];
  double commissionPerUnit = Hist(g, series::priceHistory, m) * g.commissionRate;
  double salaried = g.envParams[envParam::salesForceSalaried];
  if (RealDiv(payroll * 1.05, g.orders) < commissionPerUnit && salaried == 0 &&
      game.random.Draw(1, 3) == 1)
    PostMemo(game, memo::SalesStaff);
  if (RealDiv(payroll * 0.95, g.orders) > commissionPerUnit && salaried > 0 &&
      game.random.Draw(1, 3) == 1)
    PostMemo(game, memo::SalesAgents);
}
}  // namespace

int MemoInterval(int code) { return code >= 0 && code < memo::kCount ? kInterval[code] : 0; }

void PostMemo(Game& game, int code) {
  if (code < 0 || code >= memo::kCount) return;
  GameRecord& g = game.record;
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

void MemoRules(Game& game) {
  GameRecord& g = game.record;
  const int M = g.monthCounter, m = M - 1;
  ReviewMemos(game, M);
  OrderMemos(game);
  ShortageMemos(game);
  ProductStandingMemos(game, M, m);
  if (g.idleCost != 0) PostMemo(game, memo::IdleTime);

  // Cash crisis ahead: the coming month's cash flow is more than cash and credit can carry.
  double unused = UnusedCredit(game);
  if (g.projectedCashFlow + g.bookCash + unused < 0) PostMemo(game, memo::CashCrisis);
  // Cash could repay the loans.
  if (g.bookLoans * 1.2 < g.bookCash && g.bookLoans > 1) PostMemo(game, memo::RepayLoans);

  // Price far above the competitor's: advise a cut (the draw only then).
  double priceRatio =
      RealDiv(Hist(g, series::priceHistory, m), Hist(g, series::competitorPriceHistory, m));
  if (priceRatio > g.envParams[envParam::memoPriceAbovePercent] && game.random.Draw(1, 3) == 1)
    PostMemo(game, memo::PriceCut);
  // Market share fell over three months.
  if (M > 4 && Trend(g, 10, 0) - Trend(g, 10, 1) > g.envParams[envParam::memoShareDropPercent])
    PostMemo(game, memo::MarketShare);
  // Price well below the competitor's: room for profit.
  if (priceRatio < g.envParams[envParam::memoPriceBelowPercent]) PostMemo(game, memo::RaiseProfit);
  if (g.newLoans != 0) PostMemo(game, memo::CreditUse);
  if (Hist(g, series::inventoryTurnsHistory, m) < g.envParams[envParam::memoTurnsBelow])
    PostMemo(game, memo::ReduceStocks);
  if (g.bookCash < 0) PostMemo(game, memo::CreditExceeded);
  if (Hist(g, series::profitHistory, m) < 0) PostMemo(game, memo::Losses);
  ReserveStockMemo(game, m);
  // Expected sales fall short of the forecast demand.
  if (g.plannedSalesUnits < Sched(g, 0, 0) + g.repeatOrders) PostMemo(game, memo::ShortageWarning);
  // Little of the credit line is left.
  if (unused > 0 && unused / g.creditLimit < g.envParams[envParam::memoUnusedCreditBelowPercent])
    PostMemo(game, memo::CreditLimit);
  SalesForceMemos(game, m);
}
