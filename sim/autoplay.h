// Automatic players for runs without the screen (the batch runner and the
// course tests). They decide through the department decisions, as a player
// would, and recompute the cash forecast afterwards.
#pragma once

#include <string_view>

struct Game;

enum class Strategy {
  Passive,   // makes no decisions
  Steady,    // price near the competitor's, budgets as shares of revenue, sound reserves
  Reckless,  // 1.4 times the competitor's price, no budgets, bills paid after 90 days
};

// "passive", "steady" or "reckless"; false for any other name.
bool ParseStrategy(std::string_view name, Strategy& strategy);
const char* StrategyName(Strategy strategy);

// The decisions of one month, made before it is advanced.
void DecideMonth(Game& game, Strategy strategy);
