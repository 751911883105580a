// Receivables, payables, loan interest, the credit limit and the cover of a
// cash deficit.
#pragma once

void AgeBills();
void CollectReceivables();
void PaySuppliers();
void ChargeInterest();
void CoverDeficit();

// Share of the open receivables customers pay this month (before ageing rules).
double CollectionRate(double gnp);
