// Receivables, payables, loan interest, the credit limit and the cover of a
// cash deficit.
#pragma once

struct Game;

void AgeBills(Game& game);
void CollectReceivables(Game& game);
void PaySuppliers(Game& game);
void ChargeInterest(Game& game);
void CoverDeficit(Game& game);

// Share of the open receivables customers pay this month (before ageing rules).
double CollectionRate(Game& game, double gnp);
