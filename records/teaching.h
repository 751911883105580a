// What the course report teaches with: the decisions that changed and when,
// what happened in each month, the automatic players on the same market, and
// where the student stands in the class.
#pragma once

#include <string>
#include <vector>

#include "records/course.h"

namespace course {

// The kinds of decision, one row of marks each under the charts.
enum class DecisionGroup { Price, Advertising, Budgets, Production, Finance, Sales };
constexpr int kDecisionGroups = 6;
const char* DecisionGroupName(DecisionGroup g);  // Russian

// One decision that changed: the month it was first in force, what it is
// ("Цена") and its value before and after, as the report prints them.
struct Change {
  int month = 0;
  DecisionGroup group = DecisionGroup::Price;
  std::string key;  // the record's field ("price", "overtime1", ...)
  std::string title, from, to;
};
// Every change over the months recorded, in order; the first month is
// compared with the decisions in force when the record began (when known).
// Spending of one month (loans repaid, a plant bought) counts as a change in
// every month it is made.
std::vector<Change> DecisionChanges(const Course& c);

// What happened in a month besides the decisions.
enum class EventKind {
  Breakthrough,  // a research breakthrough
  StockOut,      // orders lost, materials or semi-finished goods short
  Breakdown,     // a breakdown, a stopped line, failed or stopped deliveries
  Bank,          // the bank's warnings and new loans
  Memo,          // any other memo
};
struct Event {
  int month = 0;
  EventKind kind = EventKind::Memo;
  std::string text;  // Russian
};
// The events of every month recorded, in order of month and kind. The
// managers' reviews of the markets, which come every month in turn, are left out.
std::vector<Event> Events(const Course& c);

// An automatic player's course on the student's market: the same game as
// generated, the same random stream, its own decisions every month.
struct AutoCourse {
  std::string name;    // "steady", "passive"
  std::string nameRu;  // as the report names it
  Course course;       // its months and the game at its end, as a record keeps them
};
// The steady and the passive player from the course's origin, each played to
// the end of the course (or its bankruptcy); none without an origin, or with
// one that is no game as generated (a damaged record).
std::vector<AutoCourse> PlayAutomatic(const Course& c);

// The lower quartile, the median and the upper quartile of some values
// (linear between the nearest ranks, as a spreadsheet's QUARTILE.INC).
struct Spread {
  int count = 0;
  double q1 = 0, median = 0, q3 = 0;
};
Spread SpreadOf(std::vector<double> values);
// The rows a spread is shown in, highest first: its id in the page, its name.
struct SpreadRow {
  const char* id;    // "q3", "median", "q1"
  const char* name;  // Russian, lower case
  double Spread::*at;
};
const std::vector<SpreadRow>& SpreadRows();

// The class's figures beside a student's: one course a student.
struct ClassFigures {
  int courses = 0;
  Spread revenue, profit, cash, retained, endShare;
};
ClassFigures FiguresOf(const std::vector<Summary>& summaries);

}  // namespace course
