#include "data/generation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "data/arith.h"
#include "data/disk.h"
#include "data/game_record.h"
#include "data/record_file.h"
#include "data/rnd.h"

namespace {

constexpr int kMonths = 72;
constexpr int kTableLength = 144;

// Element m of series s as a real number: all arithmetic on series is in doubles.
double S(int s, int m) { return g_game.monthSeries[s][m]; }
int Element(int s, int m) { return g_game.monthSeries[s][m]; }
// Every value generated for a series is truncated into its 16-bit element; a
// value made undefined by a zero range or divisor is stored as 0.
void Set(int s, int m, double v) { g_game.monthSeries[s][m] = StoreInt16(v); }

// A whole number kept in a double: truncated, and 0 when a zero divisor made
// it undefined. The intermediate counts and costs of the calibration are such.
double Whole(double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; }
// A starting figure stored as a double must be a real number too.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Progress shown while the game is made: the caller's dot, if any.
std::function<void()> g_dot;
void Dot() {
  if (g_dot) g_dot();
}

int Sum(int s) {
  int32_t sum = 0;
  for (int m = 1; m <= kMonths; ++m) sum += Element(s, m);
  return sum;
}
int Mean(int s) { return Sum(s) / kMonths; }  // truncated towards zero
int Min(int s) {
  int v = Element(s, 1);
  for (int m = 2; m <= kMonths; ++m) v = std::min(v, Element(s, m));
  return v;
}
int Max(int s) {
  int v = Element(s, 1);
  for (int m = 2; m <= kMonths; ++m) v = std::max(v, Element(s, m));
  return v;
}
int Range(int s) { return Max(s) - Min(s); }

// Brings series s inside [lower, upper]: squeezes a range that is too wide,
// recentres a mean outside the band, then shifts the series off the edge it
// crosses.
void BandAdjust(int s, double lower, double upper) {
  const int range = Range(s);
  if (range > upper - lower) {
    const double f = 1 - (range - (upper - lower)) / range;
    for (int m = 1; m <= kMonths; ++m) Set(s, m, S(s, m) * f);
  }
  const int mean = Mean(s);
  if (mean > upper || mean < lower) {
    const double shift = (upper - lower) / 2 + lower - mean;
    for (int m = 1; m <= kMonths; ++m) Set(s, m, S(s, m) + shift);
  }
  const double a = std::trunc(lower - Min(s));
  const double b = std::trunc(Max(s) - upper);
  const double shift = a > 0 ? a : b > 0 ? -b : 0;
  if (shift != 0)
    for (int m = 1; m <= kMonths; ++m) Set(s, m, S(s, m) + shift);
}

}  // namespace

void CopyTableWindow(int s, int table, int direction, int start, int16_t& value) {
  for (int k = 0; k < kMonths; ++k) {
    RFILE('g', 1, kTableLength * (table - 1) + start + direction * k);
    g_game.monthSeries[s][k + 1] = value;
  }
}

void PickRandomSeries() {
  // Without the table file nothing is read (opening it would leave an empty
  // file behind) and the series stay 0; the draws are made all the same.
  int16_t value = 0;
  const bool present = FileExists("kvdata.rnd");
  if (present) RFILE('o', 1, &value, sizeof value, "kvdata.rnd");
  for (int j = 0; j <= 13; ++j) {
    if (j % 3 == 0) Dot();
    const int s = j <= 9 ? j : j + 24;
    const int table = RND(2 * j + 1, 2 * j + 2);
    const int direction = RND(1, 2) == 1 ? 1 : -1;
    const int start = direction == 1 ? RND(1, 73) : RND(72, kTableLength);
    if (present)
      CopyTableWindow(s, table, direction, start, value);
    else
      for (int m = 1; m <= kMonths; ++m) g_game.monthSeries[s][m] = 0;
  }
  if (present) RFILE('c', 1);
}

void ApplyInfluences() {
  double q[9];  // q[1]..q[8]: the influence divisors
  for (int i = 0; i < 8; ++i) q[i + 1] = g_game.influenceDivisors[i];
  const double upper1 = g_game.seriesBands[0], lower1 = g_game.seriesBands[1];
  const double upper2 = g_game.seriesBands[2], lower2 = g_game.seriesBands[3];
  const double upper5 = g_game.seriesBands[4], lower5 = g_game.seriesBands[5];
  const int gnp = series::gnpHistory, inflation = series::inflationHistory;
  const int prime = series::primeRateHistory, demand = series::marketDemandHistory;
  const int competitor = series::competitorPriceHistory, wage = series::wageRateHistory;

  double r0 = 0, m0 = 0, r3 = 0, m3 = 0;
  for (int c = 1; c <= 9; ++c) {
    if (c % 2 == 0) Dot();
    switch (c) {
      case 1: {  // inflation follows the economy
        r0 = Range(gnp);
        m0 = Mean(gnp);
        const double k = Range(inflation) / q[1];
        for (int m = 1; m <= kMonths; ++m)
          Set(inflation, m, S(inflation, m) + (S(gnp, m) - m0) / r0 * k);
        BandAdjust(inflation, lower1, upper1);
        break;
      }
      case 2: {  // the prime rate stays above inflation
        const double r1 = Range(inflation), m1 = Mean(inflation);
        const double k = Range(prime) / q[2];
        for (int m = 1; m <= kMonths; ++m) {
          if (S(prime, m) > S(inflation, m))
            Set(prime, m, S(prime, m) + (S(inflation, m) - m1) / r1 * k);
          else
            Set(prime, m, S(inflation, m) + RND(10, 35));
        }
        BandAdjust(prime, lower2, upper2);
        break;
      }
      case 3: {  // demand follows the economy, plus the market's trend
        const double k = Range(demand) / q[3];
        for (int m = 1; m <= kMonths; ++m) Set(demand, m, S(demand, m) + (S(gnp, m) - m0) / r0 * k);
        if (g_game.demandTrend != 0) {
          const double step = std::trunc(S(demand, 1) * g_game.demandTrend / 1000);
          for (int m = 2; m <= kMonths; ++m) Set(demand, m, S(demand, m) + (m - 1) * step);
        }
        break;
      }
      case 4: {  // the competitor's price rises with inflation and demand
        r3 = Range(demand);
        m3 = Mean(demand);
        const double k = Range(competitor) / q[4];
        for (int m = 1; m <= kMonths; ++m) {
          const double g = S(inflation, m) / (q[5] * 10000) + 1;
          if (m > 1 && S(competitor, m) < S(competitor, m - 1) * g)
            Set(competitor, m, S(competitor, m) * g);
          Set(competitor, m, S(competitor, m) + (S(demand, m) - m3) / r3 * k);
        }
        break;
      }
      case 5: {  // wages never fall behind inflation
        for (int m = 2; m <= kMonths; ++m) {
          const double g = S(inflation, m - 1) / (q[6] * 10000);
          if (S(wage, m) < (g + 1) * S(wage, m - 1))
            Set(wage, m, (g + 1) * S(wage, m - 1));
          else
            Set(wage, m, S(wage, m - 1) * (1.5 * g + 1));
        }
        BandAdjust(wage, lower5, upper5);
        break;
      }
      default: {  // 6..9: material prices rise with inflation; three follow demand
        double a = 0;
        for (int m = 2; m <= kMonths; ++m) {
          a += S(inflation, m - 1) / (q[7] * 10000);
          Set(c, m, (a + 1) * S(c, m));
        }
        if (c <= 8) {
          double k = Range(c) / q[8];
          if (c == 7 || c == 8) k = -k;
          for (int m = 1; m <= kMonths; ++m) Set(c, m, S(c, m) + (S(demand, m) - m3) / r3 * k);
        }
        break;
      }
    }
  }
}

void CalibrateStartingData() {
  const int demand = series::marketDemandHistory, competitor = series::competitorPriceHistory;
  const int wage = series::wageRateHistory, price = series::priceHistory;
  const int share = series::marketShareHistory, material = series::materialPriceHistory;
  GameRecord& g = g_game;

  // Axis flags: cash flow, profit and retained earnings are drawn around zero.
  for (int s = 0; s < series::kCount; ++s) g.monthSeries[s][0] = 1;
  g.monthSeries[series::cashFlowHistory][0] = 0;
  g.monthSeries[series::profitHistory][0] = 0;
  g.monthSeries[series::retainedEarningsHistory][0] = 0;

  // Market demand scaled so that the starting price, demand and share give the
  // environment's revenue target.
  const double q =
      g.genRevenueTarget() / (double(S(price, 1)) * S(demand, 1) * S(share, 1) / 10000.0);
  for (int m = 1; m <= kMonths; ++m) Set(demand, m, S(demand, m) * q);

  // Starting unit sales, and plants sized for half as much again (in fifties).
  const double units = Whole(S(demand, 1) * S(share, 1) / 10000.0);
  double capacity = Whole(units * 1.5 / g.plantsOpen);
  capacity = std::trunc(capacity / 50) * 50;
  if (capacity < 50) capacity = 50;
  for (int i = 0; i < 3; ++i) g.capacityPerPlant[i] = capacity;

  // Reserve stocks: two months of products; materials cover their lead time.
  for (int i = 0; i < 3; ++i) g.reserveMonths[i] = 2.0;
  for (int i = 1; i <= 4; ++i) {
    const int lead = Element(series::leadTimeHistory + i - 1, 1);
    g.reserveMonths[2 + i] = lead > 1 ? lead : 2.0;
  }
  for (int j = 0; j < 7; ++j)
    g.stock[j] = Finite(S(share, 1) / 10000.0 * g.reserveMonths[j] * S(demand, 1));
  const int16_t planned = StoreInt16(S(demand, 1) * S(share, 1) / 10000.0);
  for (int r = 0; r < 12; ++r)
    for (int k = 0; k < 8; ++k) g.schedule[r][k] = planned;

  g.bookFixedAssets = (g.plantsOpen + g.plantsClosed) * g.newPlantCost;

  // The price less the fixed cost per unit is the direct cost, split between
  // materials and labour.
  const double fixedPerUnit = Whole(g.genFixedCosts / units);
  const double direct = S(price, 1) - fixedPerUnit;
  const double materials = g.materialLabourRatio / (g.materialLabourRatio + 1) * direct;
  const double labour = direct - materials;

  // Material prices scaled so that their month-1 prices add up to the materials part.
  const int16_t materialSum = StoreInt16(Element(material, 1) + Element(material + 1, 1) +
                                         Element(material + 2, 1) + Element(material + 3, 1));
  const double h = materials / materialSum;
  for (int m = 1; m <= kMonths; ++m)
    for (int i = 0; i < 4; ++i) Set(material + i, m, S(material + i, m) * h);

  // Labour hours scaled so that hours at the starting wage give the labour part.
  g.hoursSemiA = 25.5;
  g.hoursSemiB = 13.2;
  g.hoursFinal = 40.6;
  const double z = labour / ((g.hoursSemiA + g.hoursSemiB + g.hoursFinal) * S(wage, 1) / 100);
  g.hoursSemiA = Finite(g.hoursSemiA * z);
  g.hoursSemiB = Finite(g.hoursSemiB * z);
  g.hoursFinal = Finite(g.hoursFinal * z);

  // The competitor starts at 1.011 times the full unit cost and stays between
  // the environment's multipliers of that price.
  double n = S(material, 1) + S(material + 1, 1) + S(material + 2, 1) + S(material + 3, 1);
  n = Whole(n + (g.hoursSemiA + g.hoursSemiB + g.hoursFinal) * S(wage, 1) / 100);
  const double p = (n + fixedPerUnit) * 1.011 / S(competitor, 1);
  const double upperMultiplier = g.seriesBands[6], lowerMultiplier = g.seriesBands[7];
  for (int m = 1; m <= kMonths; ++m) {
    Set(competitor, m, S(competitor, m) * p);
    const double first = S(competitor, 1);
    if (S(competitor, m) < first * lowerMultiplier)
      Set(competitor, m, first * lowerMultiplier);
    else if (S(competitor, m) > first * upperMultiplier)
      Set(competitor, m, first * upperMultiplier);
  }
}

void GenerateNewGame(const std::function<void()>& dot) {
  g_dot = dot;
  Dot();
  PickRandomSeries();
  Dot();
  ApplyInfluences();
  CalibrateStartingData();
  Dot();
  g_game.monthCounter = 0;
  g_dot = nullptr;
}
