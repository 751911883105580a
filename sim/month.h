// The month driver: moves the company forward by one month.
#pragma once

#include <functional>

// Simulates month monthCounter and moves the counter on to the next one.
void AdvanceMonth();

// Shown during a long warm-up after every twelfth month (the player history
// with the course in play). The simulation never draws; the shell installs it.
using WarmUpDisplay = void (*)();
void SetWarmUpDisplay(WarmUpDisplay display);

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
bool EndOfMonthDisplays(const EndOfMonthActions& actions);

// Session start: the month's working values start from the booked figures and
// the environment's standing choices.
void StartWorkingValues();
// Simulates the months before the player takes over (a new game starts at 1).
void RunWarmUp();

// Where the course stands between two months, as the main screen judges it.
enum class CourseStatus { Running, Over, Bankrupt };
CourseStatus CourseStatusNow();
