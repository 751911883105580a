// Reading and writing the monthly history series and the rolling schedule.
// Every store goes through StoreInt16 and stays inside its series: a write to
// an element past the last month is dropped, a read past it sees the last month.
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
inline int16_t Hist(int s, int month) {
  if (month < 0) month = 0;
  if (month > kLastMonth) month = kLastMonth;
  return g_game.monthSeries[s][month];
}

// Stores `value` (truncated, 16 bits) into element `month` of series `s`.
// Only the months 1 to 72 are written; element 0 is the graph's axis flag.
inline void SetHist(int s, int month, double value) {
  if (month < 1 || month > kLastMonth) return;
  g_game.monthSeries[s][month] = StoreInt16(value);
}

// Money series hold thousands of dollars, truncated.
inline void SetHistK(int s, int month, double dollars) { SetHist(s, month, dollars / 1000.0); }

// Rolling schedule: 12 rows (0 = coming month), 8 columns.
constexpr int kScheduleRows = 12, kScheduleCols = 8;
inline int16_t Sched(int row, int col) { return g_game.schedule[row][col]; }
inline void SetSched(int row, int col, double value) {
  g_game.schedule[row][col] = StoreInt16(value);
}

// An environment value used as a whole number (odds, steps, months averaged):
// truncated into 16 bits as the game keeps such numbers, so that no value of an
// environment file can overflow the conversion.
inline int WholeOf(double v) { return StoreInt16(v); }

// A spending ratio whose base may be zero: such a month counts the ratio as 0.
inline double RatioOrZero(double a, double b) { return b == 0.0 ? 0.0 : RealDiv(a, b); }

// Trend points of the memo texts: group g (0 to 14), point k (0 three months back,
// 1 now, 2 six to seven months ahead).
inline double Trend(int group, int point) { return g_game.trends[3 * group + point]; }
inline void SetTrend(int group, int point, double v) {
  g_game.trends[3 * group + point] = static_cast<float>(v);
}
