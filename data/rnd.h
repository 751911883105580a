// The game's one source of random numbers and the seed file that makes every
// run of the program draw a different sequence.
#pragma once

#include <cstdint>

// A whole number from lo to hi (1 <= lo <= hi <= 9999); the two end values are
// half as likely as the inner ones. RND(0, n) seeds instead (n = 0: the fixed
// seed 1234567) and returns 0. Bad arguments write "\nRND ERROR", return 0 and
// leave the seed as it was.
int16_t RND(int lo, int hi);

// The generator's state, for tests that pin a sequence.
uint32_t RndSeed();

// The seed file "rnd.rnd": a seed counter (1..20000) and a discard count (1..200).
struct SeedFile {
  int16_t seedCounter;
  int16_t discardCount;
};
static_assert(sizeof(SeedFile) == 4);

// Program start: moves both counters of "rnd.rnd" on by one (wrapping), seeds
// RND from the counter and throws away discardCount + 1 draws. A missing file is
// created.
void AdvanceSeeds();
