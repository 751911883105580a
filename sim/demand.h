// The company's share of the month's market demand.
#pragma once

// Share of the market demand won this month; stores the terms and demandIndex.
double DemandIndex();

// The terms, called by DemandIndex in this order (the order fixes the draws).
double AdvertisingTerm();
double QualityTerms();
double ResearchTerm();
double PromotionTerm();
double PremiumFactor();
double PriceTerm();

// Price-ending bonus of a whole-dollar price (0 when the price ends badly).
double PricePointBonus(int price);
// Raw price term of a premium d (percent over the competitor), before averaging.
double RawPriceTerm(double premiumPercent);
