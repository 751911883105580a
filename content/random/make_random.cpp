// Builds the game's two random-table files from fixed rules, byte for byte the
// same on every build (integer arithmetic only, a seeded xorshift generator).
//
//   make_random OUTPUT_DIR
//
// "kvdata.rnd": 28 tables of 144 little-endian int16. A new game takes 72
// consecutive values of one of two tables per series, forward or backward, so
// every table is a smooth 12-year history without a direction of its own
// beyond the slow drifts named below. Tables 2j+1 and 2j+2 belong to series j
// (j = 0..9), and to lead-time series 34..37 for j = 10..13:
//   1, 2    GNP index (1000..2000): a business cycle of 60 / 42 months around a
//           slowly growing level, with small noise; the second livelier.
//   3, 4    inflation, hundredths of a percent a year: calm (about 2.5 to 5.5
//           percent) and volatile (about 3 to 10 percent).
//   5, 6    prime rate, hundredths of a percent a year: the same cycles a few
//           months later and 3 to 4 points higher.
//   7, 8    market demand in units before calibration (the game scales it to
//           the environment's revenue target): 10000 with a yearly season of
//           12 / 20 percent, a weak 4-year cycle and noise.
//   9, 10   competitor's price before calibration (scaled to the starting
//           cost): about 1000, one moving 8 percent either way on a 30-month
//           cycle, one wandering by up to 3 percent a month within 20 percent;
//           the competitor follows only moves beyond its threshold, so the
//           tables must move by several percent within a few months.
//   11, 12  wage rate, cents per hour: $9.50 and $11.00 an hour, rising slowly.
//   13..20  material prices 1 to 4 before calibration (only their ratios
//           matter): bases 400, 250, 320 and 180, each with a calm and a
//           volatile random walk kept within 15 / 30 percent of the base.
//   21..28  lead times of materials 1 to 4 in months: a quick supplier (1 to 2)
//           and a slow one (2 to 4), each value held 6 to 15 months.
//
// "rnd.rnd": the seed counter and discard count the game starts from (1 and 1).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLength = 144;

struct Random {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // A whole number from lo to hi.
  int Between(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

// Sine of a month position on a cycle of `period` months, times 1000 (Bhaskara's
// approximation, exact enough for a business cycle and free of libm).
int Wave(int month, int period) {
  const int deg = int((int64_t(month) * 360 / period) % 360);
  const int x = deg % 180;
  const int v = 4000 * x * (180 - x) / (40500 - x * (180 - x));
  return deg < 180 ? v : -v;
}

using Table = std::vector<int>;

Table Cycle(uint32_t seed, int base, int growthPer12, int amplitude, int period, int lag,
            int noise) {
  Random rnd{seed};
  Table t(kLength);
  for (int i = 0; i < kLength; ++i)
    t[i] = base + growthPer12 * i / 12 + amplitude * Wave(i + lag, period) / 1000 +
           rnd.Between(-noise, noise);
  return t;
}

Table Demand(uint32_t seed, int seasonPercent, int noisePercent) {
  Random rnd{seed};
  Table t(kLength);
  for (int i = 0; i < kLength; ++i)
    t[i] = 10000 + 10 * seasonPercent * Wave(i, 12) / 100 + 5 * Wave(i, 48) / 10 +
           100 * rnd.Between(-noisePercent, noisePercent);
  return t;
}

// A random walk of steps up to stepPerMille of the base, kept within
// boundPercent of the base.
Table Walk(uint32_t seed, int base, int stepPerMille, int boundPercent) {
  Random rnd{seed};
  Table t(kLength);
  const int step = base * stepPerMille / 1000, bound = base * boundPercent / 100;
  int v = base;
  for (int i = 0; i < kLength; ++i) {
    v += rnd.Between(-step, step);
    if (v > base + bound) v = base + bound;
    if (v < base - bound) v = base - bound;
    t[i] = v;
  }
  return t;
}

Table LeadTimes(uint32_t seed, int lo, int hi) {
  Random rnd{seed};
  Table t(kLength);
  int v = rnd.Between(lo, hi);
  for (int i = 0; i < kLength;) {
    for (int hold = rnd.Between(6, 15); hold > 0 && i < kLength; --hold) t[i++] = v;
    v += rnd.Between(0, 1) ? 1 : -1;
    if (v > hi) v = hi - 1 >= lo ? hi - 1 : hi;
    if (v < lo) v = lo + 1 <= hi ? lo + 1 : lo;
  }
  return t;
}

bool Write(const std::string& path, const std::vector<int>& values) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = true;
  for (int v : values) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    const unsigned char bytes[2] = {static_cast<unsigned char>(u & 0xFF),
                                    static_cast<unsigned char>(u >> 8)};
    ok = ok && std::fwrite(bytes, 1, 2, f) == 2;
  }
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_random OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<Table> tables = {
      Cycle(101, 1300, 24, 250, 60, 0, 12),   // GNP, calm
      Cycle(102, 1250, 30, 350, 42, 10, 20),  // GNP, lively
      Cycle(103, 400, 0, 150, 54, 0, 30),     // inflation, calm
      Cycle(104, 650, 0, 300, 36, 5, 60),     // inflation, volatile
      Cycle(105, 750, 0, 200, 54, -6, 25),    // prime rate, calm
      Cycle(106, 1000, 0, 320, 36, -1, 40),   // prime rate, volatile
      Demand(107, 12, 2),                     // demand, mild season
      Demand(108, 20, 4),                     // demand, strong season
      Cycle(109, 1000, 0, 80, 30, 0, 15),     // competitor, price cycle
      Walk(110, 1000, 30, 20),                // competitor, wandering
      Cycle(111, 950, 8, 0, 12, 0, 10),       // wages, $9.50
      Cycle(112, 1100, 12, 0, 12, 0, 20),     // wages, $11.00
  };
  const int materialBase[4] = {400, 250, 320, 180};
  for (int i = 0; i < 4; ++i) {
    tables.push_back(Walk(113 + 2 * i, materialBase[i], 10, 15));
    tables.push_back(Walk(114 + 2 * i, materialBase[i], 30, 30));
  }
  for (int i = 0; i < 4; ++i) {
    tables.push_back(LeadTimes(121 + 2 * i, 1, 2));
    tables.push_back(LeadTimes(122 + 2 * i, 2, 4));
  }
  std::vector<int> all;
  for (const Table& t : tables) all.insert(all.end(), t.begin(), t.end());
  if (tables.size() != 28 || all.size() != 28u * kLength) return 1;
  if (!Write(dir + "/kvdata.rnd", all) || !Write(dir + "/rnd.rnd", {1, 1})) {
    std::fprintf(stderr, "make_random: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
