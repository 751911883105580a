// Reading and writing the monthly history series: the one way for every
// layer. Every store goes through StoreInt16 and stays inside its series: a
// write to an element past the last month is dropped, a read past it sees the
// last month.
#pragma once

#include <cstdint>

#include "data/arith.h"
#include "data/game_record.h"

// Last month of a course: element 72 of every series.
constexpr int kLastMonth = series::kLength - 1;

// Series of the price and of the lead time of material i (1 to 4).
constexpr int MaterialPriceSeries(int i) { return series::materialPriceHistory + i - 1; }
constexpr int LeadTimeSeries(int i) { return series::leadTimeHistory + i - 1; }

// Element `month` of series `s`; an index past the last month reads the last month.
inline int16_t Hist(const GameRecord& g, int s, int month) {
  if (month < 0) month = 0;
  if (month > kLastMonth) month = kLastMonth;
  return g.monthSeries[s][month];
}

// Stores `value` (truncated, 16 bits) into element `month` of series `s`.
// Only the months 1 to 72 are written; element 0 is the graph's axis flag.
inline void SetHist(GameRecord& g, int s, int month, double value) {
  if (month < 1 || month > kLastMonth) return;
  g.monthSeries[s][month] = StoreInt16(value);
}

// Element 0 of a series: the graph's axis flag, written when a game is made.
inline int16_t AxisFlag(const GameRecord& g, int s) { return g.monthSeries[s][0]; }
inline void SetAxisFlag(GameRecord& g, int s, int16_t flag) { g.monthSeries[s][0] = flag; }

// Money series hold thousands of dollars, truncated.
inline void SetHistK(GameRecord& g, int s, int month, double dollars) {
  SetHist(g, s, month, dollars / 1000.0);
}
