// Which memos the managers send this month.
#pragma once

#include <cstdint>

struct Game;

// The memos the managers write, by the number the queue and the text file
// know them by.
namespace memo {
enum Kind : int {
  EconomicOverview = 0,
  ProductMarket = 1,
  MaterialsMarket = 2,
  LostOrders = 3,
  RepeatOrders = 4,
  MaterialShortages = 5,
  SemiFinishedShortages = 6,
  ScrapWarning = 7,
  UnitHours = 8,
  Uniqueness = 9,
  Satisfaction = 10,
  DeliveryQuality = 11,
  DeliveriesStopped = 12,
  LineStopped = 13,
  Breakdown = 14,
  Capacity = 15,
  IdleTime = 16,
  CashCrisis = 17,
  RepayLoans = 18,
  PriceCut = 19,
  MarketShare = 20,
  RaiseProfit = 21,
  CreditUse = 22,
  ReduceStocks = 23,
  MoreAdvertising = 24,
  SellingPrice = 25,
  CreditExceeded = 26,
  Losses = 27,
  ReserveStocks = 28,
  ShortageWarning = 29,
  CreditLimit = 30,
  Breakthrough = 31,
  MarketResearchResults = 32,
  PromotionResults = 33,
  NewSupplier = 34,
  SalesStaff = 35,
  SalesAgents = 36,
  Bankruptcy = 37,
  CourseSummary = 38,
};
constexpr int kCount = 39;
}  // namespace memo

constexpr int kMemoQueueLength = 20;

// Months that must pass before memo `code` may be sent again.
int MemoInterval(int code);

// Queues memo `code` unless it was sent too recently or is already queued.
void PostMemo(Game& game, int code);

// The rules tested at the end of the month, after everything else is booked.
void MemoRules(Game& game);
