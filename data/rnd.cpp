#include "data/rnd.h"

#include <cmath>
#include <cstring>

#include "data/diagnostics.h"
#include "platform/files.h"

namespace {

constexpr int32_t kMaxSeedCounter = 20000;
constexpr int32_t kMaxDiscardCount = 200;
// Anything longer is not a seed file; its first record is not read.
constexpr size_t kSeedFileLimit = 4096;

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
  // A file too short to hold the record (missing, just made, a symbolic link,
  // which is never followed) starts from 0 and 0, which become 1 and 1 below.
  SeedFile seeds{0, 0};
  std::string bytes;
  if (platform::ReadWholeFile(seedFile, bytes, kSeedFileLimit) == platform::ReadOutcome::Read &&
      bytes.size() >= sizeof seeds)
    std::memcpy(&seeds, bytes.data(), sizeof seeds);
  AdvanceCounters(random, seeds);
  // Replaced whole: a link in its place is replaced too, its target untouched.
  platform::ReplaceFile(seedFile, &seeds, sizeof seeds);
}
