#include "data/rnd.h"

#include <cmath>

#include "data/diagnostics.h"
#include "data/record_file.h"

namespace {

constexpr int32_t kMaxSeedCounter = 20000;
constexpr int32_t kMaxDiscardCount = 200;

// One step up, back to 1 past the top (or from anything a damaged file holds).
int16_t Advance(int32_t value, int32_t top) {
  ++value;
  return static_cast<int16_t>(value < 1 || value > top ? 1 : value);
}

}  // namespace

int16_t RandomStream::Draw(int lo, int hi) {
  const auto ulo = static_cast<uint16_t>(lo);
  const auto uhi = static_cast<uint16_t>(hi);
  if (ulo == 0) {
    seed_ = uhi == 0 ? 1234567u : uhi;
    return 0;
  }
  if (uhi > 9999 || ulo > uhi) {
    Diagnose("\nRND ERROR");
    return 0;
  }
  seed_ = (seed_ * 65539u) & 0x7FFFFFFFu;
  const double u = seed_ * 4.656613e-10;
  return static_cast<int16_t>(std::trunc(double(uhi - ulo) * u + ulo + 0.5));
}

void AdvanceCounters(RandomStream& random, SeedFile& seeds) {
  seeds.seedCounter = Advance(seeds.seedCounter, kMaxSeedCounter);
  seeds.discardCount = Advance(seeds.discardCount, kMaxDiscardCount);
  random.Draw(0, seeds.seedCounter);
  for (int i = 0; i <= seeds.discardCount; ++i) random.Draw(1, 10);
}

void AdvanceSeeds(RandomStream& random, const std::string& seedFile) {
  // A file too short to hold the record (missing, just created) starts from 0
  // and 0, which become 1 and 1 below; no get is tried on it.
  SeedFile seeds{0, 0};
  RecordFiles files;
  files.Open(1, &seeds, sizeof seeds, seedFile);
  if (files.Length(1) >= int32_t(sizeof seeds)) files.Get(1, 1);
  AdvanceCounters(random, seeds);
  files.Put(1, 1);
  files.Close(1);
}
