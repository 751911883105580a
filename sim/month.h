// The month driver: moves the company forward by one month.
#pragma once

#include <functional>

#include "sim/run_state.h"

struct Game;

// Simulates month monthCounter and moves the counter on to the next one.
void AdvanceMonth(Game& game);

// The displays that the environment's six switches can ask for after a month.
struct EndOfMonthActions {
  std::function<bool(int memo)> isUrgent;  // memo kind marked urgent
  std::function<void(int memo)> showMemo;  // switches 1 and 2: one queued memo
  std::function<void()> showDemandGraph;   // switch 3: market demand with the competitor's price
  std::function<void()> showStatements;    // switch 4: income statement, then balance sheet
  std::function<void()> showCostReports;   // switch 5: product cost analysis, then labour use
  std::function<void()> showShortages;     // switch 6: shortages report
};

// Shows what the switched-on displays ask for; returns true if anything was shown.
bool EndOfMonthDisplays(Game& game, const EndOfMonthActions& actions);

// Session start: the month's working values start from the booked figures and
// the environment's standing choices.
void StartWorkingValues(Game& game);
// Simulates the months before the player takes over (a new game starts at 1),
// calling display after every twelfth of them (the shell shows the player
// history with the course in play; the simulation never draws).
void RunWarmUp(Game& game, WarmUpDisplay display = nullptr);

// Where the course stands between two months, as the main screen judges it.
enum class CourseStatus { Running, Over, Bankrupt };
CourseStatus CourseStatusNow(Game& game);
