// The environment and the department budgets acting on the company before
// demand and production are computed.
#pragma once

struct Game;

// The competitor follows its generated price only in noticeable steps.
void CompetitorPriceStep(Game& game);
// An ordered search for suppliers may find a cheaper source of one material.
void SupplierSearchStep(Game& game);
// Technology spending: fewer labour hours, or equipment faults. Returns lineFault.
bool TechnologyStep(Game& game);
// Quality and technology spending move the yields (from the third month on).
void QualityStep(Game& game);
// Low quality spending or 90-day payment risks a failed delivery. Returns supplyFault.
bool SupplyRiskStep(Game& game);

// Spending as a percentage of the month's expected revenue (price x last orders);
// with no expected revenue the spending itself counts, times 100.
double SpendingRatio(Game& game, double spend);
