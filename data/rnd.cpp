#include "data/rnd.h"

#include <cmath>

#include "data/diagnostics.h"
#include "data/record_file.h"

namespace {

uint32_t g_seed = 1234567;

constexpr int32_t kMaxSeedCounter = 20000;
constexpr int32_t kMaxDiscardCount = 200;

// One step up, back to 1 past the top (or from anything a damaged file holds).
int16_t Advance(int32_t value, int32_t top) {
  ++value;
  return static_cast<int16_t>(value < 1 || value > top ? 1 : value);
}

}  // namespace

int16_t RND(int lo, int hi) {
  const auto ulo = static_cast<uint16_t>(lo);
  const auto uhi = static_cast<uint16_t>(hi);
  if (ulo == 0) {
    g_seed = uhi == 0 ? 1234567u : uhi;
    return 0;
  }
  if (uhi > 9999 || ulo > uhi) {
    Diagnose("\nRND ERROR");
    return 0;
  }
  g_seed = (g_seed * 65539u) & 0x7FFFFFFFu;
  const double u = g_seed * 4.656613e-10;
  return static_cast<int16_t>(std::trunc(double(uhi - ulo) * u + ulo + 0.5));
}

uint32_t RndSeed() { return g_seed; }

void AdvanceSeeds() {
  // A file too short to hold the record (missing, just created) starts from 0
  // and 0, which become 1 and 1 below; no get is tried on it.
  SeedFile seeds{0, 0};
  RFILE('o', 1, &seeds, sizeof seeds, "rnd.rnd");
  if (RFILELength(1) >= int32_t(sizeof seeds)) RFILE('g', 1, 1);
  seeds.seedCounter = Advance(seeds.seedCounter, kMaxSeedCounter);
  seeds.discardCount = Advance(seeds.discardCount, kMaxDiscardCount);
  RND(0, seeds.seedCounter);
  for (int i = 0; i <= seeds.discardCount; ++i) RND(1, 10);
  RFILE('p', 1, 1);
  RFILE('c', 1);
}
