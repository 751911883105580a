#include "data/generation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "data/arith.h"
#include "data/diagnostics.h"
#include "data/disk.h"
#include "data/game_record.h"
#include "data/record_file.h"
#include "data/rnd.h"
#include "data/series.h"
#include "platform/files.h"

namespace {

constexpr int kMonths = 72;
constexpr int kTableLength = 144;
constexpr int kTables = 28;

// Element m of series s as a real number: all arithmetic on series is in doubles.
double S(const GameRecord& g, int s, int m) { return Hist(g, s, m); }
int Element(const GameRecord& g, int s, int m) { return Hist(g, s, m); }
// Every value generated for a series is truncated into its 16-bit element; a
// value made undefined by a zero range or divisor is stored as 0.
void Set(GameRecord& g, int s, int m, double v) { SetHist(g, s, m, v); }

// A whole number kept in a double: truncated, and 0 when a zero divisor made
// it undefined. The intermediate counts and costs of the calibration are such.
double Whole(double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; }
// A starting figure stored as a double must be a real number too.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Progress shown while the game is made: the caller's dot, if any.
void Dot(const std::function<void()>& dot) {
  if (dot) dot();
}

int Sum(const GameRecord& g, int s) {
  int32_t sum = 0;
  for (int m = 1; m <= kMonths; ++m) sum += Element(g, s, m);
  return sum;
}
int Mean(const GameRecord& g, int s) { return Sum(g, s) / kMonths; }  // truncated towards zero
int Min(const GameRecord& g, int s) {
  int v = Element(g, s, 1);
  for (int m = 2; m <= kMonths; ++m) v = std::min(v, Element(g, s, m));
  return v;
}
int Max(const GameRecord& g, int s) {
  int v = Element(g, s, 1);
  for (int m = 2; m <= kMonths; ++m) v = std::max(v, Element(g, s, m));
  return v;
}
int Range(const GameRecord& g, int s) { return Max(g, s) - Min(g, s); }

// Brings series s inside [lower, upper]: squeezes a range that is too wide,
// recentres a mean outside the band, then shifts the series off the edge it
// crosses.
void BandAdjust(GameRecord& g, int s, double lower, double upper) {
  const int range = Range(g, s);
  if (range > upper - lower) {
    const double f = 1 - (range - (upper - lower)) / range;
    for (int m = 1; m <= kMonths; ++m) Set(g, s, m, S(g, s, m) * f);
  }
  const int mean = Mean(g, s);
  if (mean > upper || mean < lower) {
    const double shift = (upper - lower) / 2 + lower - mean;
    for (int m = 1; m <= kMonths; ++m) Set(g, s, m, S(g, s, m) + shift);
  }
  const double a = std::trunc(lower - Min(g, s));
  const double b = std::trunc(Max(g, s) - upper);
  const double shift = a > 0 ? a : b > 0 ? -b : 0;
  if (shift != 0)
    for (int m = 1; m <= kMonths; ++m) Set(g, s, m, S(g, s, m) + shift);
}

}  // namespace

bool TablesFileComplete(const std::string& tablesFile) {
  struct stat st;
  return ::stat(tablesFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_size >= static_cast<off_t>(kTables * kTableLength * sizeof(int16_t));
}

void CopyTableWindow(GameRecord& g, RecordFiles& tables, int s, int table, int direction, int start,
                     int16_t& value) {
  for (int k = 0; k < kMonths; ++k) {
    tables.Get(1, kTableLength * (table - 1) + start + direction * k);
    SetHist(g, s, k + 1, value);
  }
}

namespace {

// The fourteen windows of the tables: for each series its table, direction
// and first record are drawn, and copy(s, table, direction, start) fills it.
template <class CopyWindow>
void PickWindows(RandomStream& random, const std::function<void()>& dot, CopyWindow copy) {
  for (int j = 0; j <= 13; ++j) {
    if (j % 3 == 0) Dot(dot);
    const int s = j <= 9 ? j : j + 24;
    const int table = random.Draw(2 * j + 1, 2 * j + 2);
    const int direction = random.Draw(1, 2) == 1 ? 1 : -1;
    const int start = direction == 1 ? random.Draw(1, 73) : random.Draw(72, kTableLength);
    copy(s, table, direction, start);
  }
}

}  // namespace

void PickRandomSeries(GameRecord& g, RandomStream& random, const std::string& tablesFile,
                      const std::function<void()>& dot) {
  // Without the table file nothing is read (opening it would leave an empty
  // file behind) and the series stay 0; the draws are made all the same.
  int16_t value = 0;
  const bool present = FileExists(tablesFile.c_str());
  RecordFiles tables;
  if (present) tables.Open(1, &value, sizeof value, tablesFile);
  PickWindows(random, dot, [&](int s, int table, int direction, int start) {
    if (present)
      CopyTableWindow(g, tables, s, table, direction, start, value);
    else
      for (int m = 1; m <= kMonths; ++m) SetHist(g, s, m, 0);
  });
  if (present) tables.Close(1);
}

void PickRandomSeries(GameRecord& g, RandomStream& random, const RandomTables& tables,
                      const std::function<void()>& dot) {
  int16_t value = 0;  // a failed get keeps the last value read, as on disk
  PickWindows(random, dot, [&](int s, int table, int direction, int start) {
    for (int k = 0; k < kMonths; ++k) {
      tables.Get(kTableLength * (table - 1) + start + direction * k, value);
      SetHist(g, s, k + 1, value);
    }
  });
}

bool RandomTables::Get(int32_t record, int16_t& value) const {
  const int64_t offset = static_cast<int64_t>(sizeof value) * (static_cast<int64_t>(record) - 1);
  if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) {
    Diagnose("\nRFILE: get bad record num #1\n");
    return false;
  }
  const size_t n = std::min(sizeof value, bytes.size() - static_cast<size_t>(offset));
  std::memcpy(&value, bytes.data() + offset, n);
  return true;
}

bool LoadRandomTables(const std::string& path, RandomTables& tables) {
  // Read as a named file: a link is followed (a data folder may link the
  // shipped tables) and a pipe read to its end. The file is 8 KiB: the limit
  // refuses only what was never a tables file.
  constexpr size_t kMaxTablesBytes = size_t{16} << 20;
  return platform::ReadWholeFile(path, tables.bytes, kMaxTablesBytes, platform::ReadFrom::Named) ==
         platform::ReadOutcome::Read;
}

void ApplyInfluences(GameRecord& g, RandomStream& random, const std::function<void()>& dot) {
  double q[9];  // q[1]..q[8]: the influence divisors
  for (int i = 0; i < 8; ++i) q[i + 1] = g.influenceDivisors[i];
  const double upper1 = g.seriesBands[0], lower1 = g.seriesBands[1];
  const double upper2 = g.seriesBands[2], lower2 = g.seriesBands[3];
  const double upper5 = g.seriesBands[4], lower5 = g.seriesBands[5];
  const int gnp = series::gnpHistory, inflation = series::inflationHistory;
  const int prime = series::primeRateHistory, demand = series::marketDemandHistory;
  const int competitor = series::competitorPriceHistory, wage = series::wageRateHistory;

  double r0 = 0, m0 = 0, r3 = 0, m3 = 0;
  for (int c = 1; c <= 9; ++c) {
    if (c % 2 == 0) Dot(dot);
    switch (c) {
      case 1: {  // inflation follows the economy
        r0 = Range(g, gnp);
        m0 = Mean(g, gnp);
        const double k = Range(g, inflation) / q[1];
        for (int m = 1; m <= kMonths; ++m)
          Set(g, inflation, m, S(g, inflation, m) + (S(g, gnp, m) - m0) / r0 * k);
        BandAdjust(g, inflation, lower1, upper1);
        break;
      }
      case 2: {  // the prime rate stays above inflation
        const double r1 = Range(g, inflation), m1 = Mean(g, inflation);
        const double k = Range(g, prime) / q[2];
        for (int m = 1; m <= kMonths; ++m) {
          if (S(g, prime, m) > S(g, inflation, m))
            Set(g, prime, m, S(g, prime, m) + (S(g, inflation, m) - m1) / r1 * k);
          else
            Set(g, prime, m, S(g, inflation, m) + random.Draw(10, 35));
        }
        BandAdjust(g, prime, lower2, upper2);
        break;
      }
      case 3: {  // demand follows the economy, plus the market's trend
        const double k = Range(g, demand) / q[3];
        for (int m = 1; m <= kMonths; ++m)
          Set(g, demand, m, S(g, demand, m) + (S(g, gnp, m) - m0) / r0 * k);
        if (g.demandTrend != 0) {
          const double step = std::trunc(S(g, demand, 1) * g.demandTrend / 1000);
          for (int m = 2; m <= kMonths; ++m) Set(g, demand, m, S(g, demand, m) + (m - 1) * step);
        }
        break;
      }
      case 4: {  // the competitor's price rises with inflation and demand
        r3 = Range(g, demand);
        m3 = Mean(g, demand);
        const double k = Range(g, competitor) / q[4];
        for (int m = 1; m <= kMonths; ++m) {
          const double growth = S(g, inflation, m) / (q[5] * 10000) + 1;
          if (m > 1 && S(g, competitor, m) < S(g, competitor, m - 1) * growth)
            Set(g, competitor, m, S(g, competitor, m) * growth);
          Set(g, competitor, m, S(g, competitor, m) + (S(g, demand, m) - m3) / r3 * k);
        }
        break;
      }
      case 5: {  // wages never fall behind inflation
        for (int m = 2; m <= kMonths; ++m) {
          const double growth = S(g, inflation, m - 1) / (q[6] * 10000);
          if (S(g, wage, m) < (growth + 1) * S(g, wage, m - 1))
            Set(g, wage, m, (growth + 1) * S(g, wage, m - 1));
          else
            Set(g, wage, m, S(g, wage, m - 1) * (1.5 * growth + 1));
        }
        BandAdjust(g, wage, lower5, upper5);
        break;
      }
      default: {  // 6..9: material prices rise with inflation; three follow demand
        double a = 0;
        for (int m = 2; m <= kMonths; ++m) {
          a += S(g, inflation, m - 1) / (q[7] * 10000);
          Set(g, c, m, (a + 1) * S(g, c, m));
        }
        if (c <= 8) {
          double k = Range(g, c) / q[8];
          if (c == 7 || c == 8) k = -k;
          for (int m = 1; m <= kMonths; ++m)
            Set(g, c, m, S(g, c, m) + (S(g, demand, m) - m3) / r3 * k);
        }
        break;
      }
    }
  }
}

void CalibrateStartingData(GameRecord& g) {
  const int demand = series::marketDemandHistory, competitor = series::competitorPriceHistory;
  const int wage = series::wageRateHistory, price = series::priceHistory;
  const int share = series::marketShareHistory, material = series::materialPriceHistory;
  // Axis flags: cash flow, profit and retained earnings are drawn around zero.
  for (int s = 0; s < series::kCount; ++s) SetAxisFlag(g, s, 1);
  SetAxisFlag(g, series::cashFlowHistory, 0);
  SetAxisFlag(g, series::profitHistory, 0);
  SetAxisFlag(g, series::retainedEarningsHistory, 0);

  // Market demand scaled so that the starting price, demand and share give the
  // environment's revenue target.
  const double q =
      g.genRevenueTarget() / (double(S(g, price, 1)) * S(g, demand, 1) * S(g, share, 1) / 10000.0);
  for (int m = 1; m <= kMonths; ++m) Set(g, demand, m, S(g, demand, m) * q);

  // Starting unit sales, and plants sized for half as much again (in fifties).
  const double units = Whole(S(g, demand, 1) * S(g, share, 1) / 10000.0);
  double capacity = Whole(units * 1.5 / g.plantsOpen);
  capacity = std::trunc(capacity / 50) * 50;
  if (capacity < 50) capacity = 50;
  for (int i = 0; i < 3; ++i) g.capacityPerPlant[i] = capacity;

  // Reserve stocks: two months of products; materials cover their lead time.
  for (int i = 0; i < 3; ++i) g.reserveMonths[i] = 2.0;
  for (int i = 1; i <= 4; ++i) {
    const int lead = Element(g, series::leadTimeHistory + i - 1, 1);
    g.reserveMonths[2 + i] = lead > 1 ? lead : 2.0;
  }
  for (int j = 0; j < 7; ++j)
    g.stock[j] = Finite(S(g, share, 1) / 10000.0 * g.reserveMonths[j] * S(g, demand, 1));
  const int16_t planned = StoreInt16(S(g, demand, 1) * S(g, share, 1) / 10000.0);
  for (int r = 0; r < 12; ++r)
    for (int k = 0; k < 8; ++k) g.schedule[r][k] = planned;

  g.bookFixedAssets = (g.plantsOpen + g.plantsClosed) * g.newPlantCost;

  // The price less the fixed cost per unit is the direct cost, split between
  // materials and labour.
  const double fixedPerUnit = Whole(g.genFixedCosts / units);
  const double direct = S(g, price, 1) - fixedPerUnit;
  const double materials = g.materialLabourRatio / (g.materialLabourRatio + 1) * direct;
  const double labour = direct - materials;

  // Material prices scaled so that their month-1 prices add up to the materials part.
  const int16_t materialSum = StoreInt16(Element(g, material, 1) + Element(g, material + 1, 1) +
                                         Element(g, material + 2, 1) + Element(g, material + 3, 1));
  const double h = materials / materialSum;
  for (int m = 1; m <= kMonths; ++m)
    for (int i = 0; i < 4; ++i) Set(g, material + i, m, S(g, material + i, m) * h);

  // Labour hours scaled so that hours at the starting wage give the labour part.
  g.hoursSemiA = 25.5;
  g.hoursSemiB = 13.2;
  g.hoursFinal = 40.6;
  const double z = labour / ((g.hoursSemiA + g.hoursSemiB + g.hoursFinal) * S(g, wage, 1) / 100);
  g.hoursSemiA = Finite(g.hoursSemiA * z);
  g.hoursSemiB = Finite(g.hoursSemiB * z);
  g.hoursFinal = Finite(g.hoursFinal * z);

  // The competitor starts at 1.011 times the full unit cost and stays between
  // the environment's multipliers of that price.
  double n =
      S(g, material, 1) + S(g, material + 1, 1) + S(g, material + 2, 1) + S(g, material + 3, 1);
  n = Whole(n + (g.hoursSemiA + g.hoursSemiB + g.hoursFinal) * S(g, wage, 1) / 100);
  const double p = (n + fixedPerUnit) * 1.011 / S(g, competitor, 1);
  const double upperMultiplier = g.seriesBands[6], lowerMultiplier = g.seriesBands[7];
  for (int m = 1; m <= kMonths; ++m) {
    Set(g, competitor, m, S(g, competitor, m) * p);
    const double first = S(g, competitor, 1);
    if (S(g, competitor, m) < first * lowerMultiplier)
      Set(g, competitor, m, first * lowerMultiplier);
    else if (S(g, competitor, m) > first * upperMultiplier)
      Set(g, competitor, m, first * upperMultiplier);
  }
}

namespace {

// The generation around its first step, the series picked by `pick`.
template <class Pick>
void Generate(GameRecord& g, RandomStream& random, const std::function<void()>& dot, Pick pick) {
  Dot(dot);
  pick();
  Dot(dot);
  ApplyInfluences(g, random, dot);
  CalibrateStartingData(g);
  Dot(dot);
  g.monthCounter = 0;
}

}  // namespace

void GenerateNewGame(GameRecord& g, RandomStream& random, const std::string& tablesFile,
                     const std::function<void()>& dot) {
  Generate(g, random, dot, [&] { PickRandomSeries(g, random, tablesFile, dot); });
}

void GenerateNewGame(GameRecord& g, RandomStream& random, const RandomTables& tables,
                     const std::function<void()>& dot) {
  Generate(g, random, dot, [&] { PickRandomSeries(g, random, tables, dot); });
}
