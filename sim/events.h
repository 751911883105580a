// The environment and the department budgets acting on the company before
// demand and production are computed.
#pragma once

// The competitor follows its generated price only in noticeable steps.
void CompetitorPriceStep();
// An ordered search for suppliers may find a cheaper source of one material.
void SupplierSearchStep();
// Technology spending: fewer labour hours, or equipment faults. Returns lineFault.
bool TechnologyStep();
// Quality and technology spending move the yields (from the third month on).
void QualityStep();
// Low quality spending or 90-day payment risks a failed delivery. Returns supplyFault.
bool SupplyRiskStep();

// Spending as a percentage of the month's expected revenue (price x last orders);
// with no expected revenue the spending itself counts, times 100.
double SpendingRatio(double spend);
