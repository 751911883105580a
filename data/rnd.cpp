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

void RandomStream::Reseed(uint32_t state) {
  state &= 0x7FFFFFFFu;
  seed_ = state == 0 ? 1234567u : state;
}

void AdvanceCounters(RandomStream& random, SeedFile& seeds) {
  seeds.seedCounter = Advance(seeds.seedCounter, kMaxSeedCounter);
  seeds.discardCount = Advance(seeds.discardCount, kMaxDiscardCount);
  random.Draw(0, seeds.seedCounter);
  for (int i = 0; i <= seeds.discardCount; ++i) random.Draw(1, 10);
}

namespace {
// The first record of a seed file; false when there is none.
bool ReadSeeds(const std::string& file, SeedFile& seeds) {
  std::string bytes;
  if (platform::ReadWholeFile(file, bytes, kSeedFileLimit) != platform::ReadOutcome::Read ||
      bytes.size() < sizeof seeds)
    return false;
  std::memcpy(&seeds, bytes.data(), sizeof seeds);
  return true;
}

// A 32-bit mix (the finaliser of MurmurHash3): nearby inputs give unrelated states.
uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}
}  // namespace

void AdvanceSeeds(RandomStream& random, const std::string& seedFile) {
  // A file too short to hold the record (missing, just made, a symbolic link,
  // which is never followed) starts from 0 and 0, which become 1 and 1 below.
  SeedFile seeds{0, 0};
  ReadSeeds(seedFile, seeds);
  AdvanceCounters(random, seeds);
  // Replaced whole: a link in its place is replaced too, its target untouched.
  platform::ReplaceFile(seedFile, &seeds, sizeof seeds);
}

void StartSeeds(RandomStream& random, uint32_t& classSeed, const std::string& seedFile,
                const std::string& classSeedFile) {
  SeedFile seeds{0, 0};
  if (!ReadSeeds(classSeedFile, seeds)) {
    classSeed = 0;
    AdvanceSeeds(random, seedFile);
    return;
  }
  AdvanceCounters(random, seeds);  // a copy: the class's file is never moved on
  classSeed = Mix((static_cast<uint32_t>(static_cast<uint16_t>(seeds.seedCounter)) << 16) |
                  static_cast<uint16_t>(seeds.discardCount));
  if (classSeed == 0) classSeed = 1;
}

uint32_t MonthSeed(uint32_t classSeed, int month, uint32_t salt) {
  return Mix(classSeed ^ Mix(static_cast<uint32_t>(month) * 0x9E3779B9u + salt));
}
