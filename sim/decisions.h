// The player's decisions as plain operations on the game record. The
// department dialogs, the batch runner and the tests all call these; each
// checks what its department checks and tells whether it was accepted.
// None of them recomputes the cash forecast: the caller does, as its screen says.
#pragma once

struct Game;

// Finance: pay suppliers after 30, 60 or 90 days (option 0, 1, 2).
bool SetPayablesPeriod(Game& game, int option);
// Finance: discount on receivables: 0, the smaller or the larger rate offered (option 0, 1, 2).
bool SetReceivablesDiscount(Game& game, int option);

// Finance: repay part of the loans now.
enum class RepayResult { Accepted, NotEnoughCash, MoreThanLoans };
bool CanRepayLoans(Game& game);  // offered while the loans show as at least $1
RepayResult RepayLoans(Game& game, double amount);

// Purchasing: order (true) or stop the monthly search for new suppliers.
void SetSupplierSearch(Game& game, bool search);
// Purchasing: raise (+1) or lower (-1) the reserve level of item 0..6, kept in 0..9.
// Returns whether the level changed.
bool StepReserveLevel(Game& game, int item, int step);

// Production: switch overtime for product 0..2 on or off.
bool ToggleOvertime(Game& game, int product);
// Production: price of the next plant (reopening a closed one or building a new one).
double NextPlantPrice(Game& game);
// Production: cash plus the unused part of the credit line.
double AvailableFunds(Game& game);
enum class PlantResult { Reopened, Built, NotEnoughFunds };
PlantResult OpenPlant(Game& game);
bool CanClosePlant(Game& game);
bool ClosePlant(Game& game);

// Engineering, quality control, research: monthly budgets of 0 to 9,999,999.
constexpr double kMaxBudget = 9999999;
bool SetTechBudget(Game& game, double amount);
bool SetQualityBudget(Game& game, double amount);
bool SetRdBudget(Game& game, double amount);

// Sales: the coming month's price, at most 1.4 times the latest competitor's price.
enum class PriceResult { Accepted, TooHigh, Invalid };
PriceResult SetPrice(Game& game, double price);
bool SetAdvertisingBudget(Game& game, double amount);
// Sales: buy (true) or stop the marketing-firm services; start or stop a promotion.
void SetMarketResearch(Game& game, bool buy);
void SetPromotion(Game& game, bool start);
// Sales: salaried sales staff (true) or agents on commission.
void SetSalesForce(Game& game, bool salaried);
