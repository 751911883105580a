// The rolling schedule, the trend points and the small conversions the
// simulation shares; the monthly series themselves are read and written
// through data/series.h.
#pragma once

#include <cstdint>

#include "data/arith.h"
#include "data/game_record.h"
#include "data/series.h"

// Rolling schedule: 12 rows (0 = coming month), 8 columns.
constexpr int kScheduleRows = 12, kScheduleCols = 8;
inline int16_t Sched(const GameRecord& g, int row, int col) { return g.schedule[row][col]; }
inline void SetSched(GameRecord& g, int row, int col, double value) {
  g.schedule[row][col] = StoreInt16(value);
}

// An environment value used as a whole number (odds, steps, months averaged):
// truncated into 16 bits as the game keeps such numbers, so that no value of an
// environment file can overflow the conversion.
inline int WholeOf(double v) { return StoreInt16(v); }

// A spending ratio whose base may be zero: such a month counts the ratio as 0.
inline double RatioOrZero(double a, double b) { return b == 0.0 ? 0.0 : RealDiv(a, b); }

// Trend points of the memo texts: group g (0 to 14), point k (0 three months back,
// 1 now, 2 six to seven months ahead).
inline double Trend(const GameRecord& g, int group, int point) {
  return g.trends[3 * group + point];
}
inline void SetTrend(GameRecord& g, int group, int point, double v) {
  g.trends[3 * group + point] = static_cast<float>(v);
}
