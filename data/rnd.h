// A game's source of random numbers and the seed file that makes every run of
// the program draw a different sequence.
#pragma once

#include <cstdint>
#include <string>

// The game's generator. Each game has its own; the sequence of draws is part
// of the game's behaviour.
class RandomStream {
 public:
  // A whole number from lo to hi (1 <= lo <= hi <= 9999); the two end values
  // are half as likely as the inner ones. Draw(0, n) seeds instead (n = 0: the
  // fixed seed 1234567) and returns 0. Bad arguments write "\nRND ERROR",
  // return 0 and leave the seed as it was.
  int16_t Draw(int lo, int hi);
  // The generator's state, for tests that pin a sequence.
  uint32_t State() const { return seed_; }
  // The stream as it stood when State() was read: a course played again from
  // where it began draws what it drew.
  void Restore(uint32_t state) { seed_ = state; }

 private:
  uint32_t seed_ = 1234567;
};

// The seed file "rnd.rnd": a seed counter (1..20000) and a discard count (1..200).
inline constexpr const char* kSeedFileName = "rnd.rnd";
struct SeedFile {
  int16_t seedCounter;
  int16_t discardCount;
};
static_assert(sizeof(SeedFile) == 4);

// Moves both counters on by one (wrapping), seeds the stream from the counter
// and throws away discardCount + 1 draws: what every program start does.
void AdvanceCounters(RandomStream& random, SeedFile& seeds);

// Program start: moves both counters of the seed file on by one (wrapping),
// seeds the stream from the counter and throws away discardCount + 1 draws. The
// file is replaced whole; a missing one is made.
void AdvanceSeeds(RandomStream& random, const std::string& seedFile = kSeedFileName);
