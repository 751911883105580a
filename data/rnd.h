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
  // Sets the state outright (kept below 2^31, never 0): a class's month.
  void Reseed(uint32_t state);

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

// A class's seed file "class.rnd" (the layout of rnd.rnd), which the class
// server puts into every student's data folder. With it every student of the
// class faces one market: each program start seeds as the seed file would at
// a start, without moving it on, and every month's draws start afresh from
// the class's seed and the month (MonthSeed), so that how often the program
// was started changes nothing. Without it the seed file rules as above.
inline constexpr const char* kClassSeedFileName = "class.rnd";

// Program start: from the class's seed file when `classSeedFile` holds one
// (`classSeed` becomes its key, never 0), else AdvanceSeeds on `seedFile`
// (`classSeed` 0).
void StartSeeds(RandomStream& random, uint32_t& classSeed, const std::string& seedFile = kSeedFileName,
                const std::string& classSeedFile = kClassSeedFileName);

// The state a class's draws start from in month `month` for the purpose
// `salt` (0 for the month's own draws).
uint32_t MonthSeed(uint32_t classSeed, int month, uint32_t salt = 0);
