// The company's share of the month's market demand.
#pragma once

struct Game;

// Share of the market demand won this month; stores the terms and demandIndex.
double DemandIndex(Game& game);

// The terms, called by DemandIndex in this order (the order fixes the draws).
double AdvertisingTerm(Game& game);
double QualityTerms(Game& game);
double ResearchTerm(Game& game);
double PromotionTerm(Game& game);
double PremiumFactor(Game& game);
double PriceTerm(Game& game);

// Price-ending bonus of a whole-dollar price (0 when the price ends badly).
double PricePointBonus(Game& game, int price);
// Raw price term of a premium d (percent over the competitor), before averaging.
double RawPriceTerm(Game& game, double premiumPercent);
