/*
 * Checks the random generator of the current game against the same arithmetic done here, and the
 * two counters that AdvanceSeeds keeps in rnd.rnd to seed it. Draw has two uses: with a low bound
 * of 0 it sets the seed, and with a valid positive range it steps the state once and scales it.
 */
#include "data/rnd.h"

#include <cstring>
#include <string>

#include "sim/game.h"
#include "tests/data/data_fixture.h"

namespace {

// The unsigned product wraps modulo 2^32, which leaves the low 31 bits kept by the mask correct.
uint32_t Step(uint32_t seed) { return (seed * 65539u) & 0x7FFFFFFFu; }

class RndTest : public DataTest {};

TEST_F(RndTest, FixedSeedGivesTheKnownFirstDraw) {
  EXPECT_EQ(CurrentGame().random.Draw(0, 0), 0);
  EXPECT_EQ(CurrentGame().random.State(), 1234567u);
  const uint32_t next = Step(1234567u);
  // The factor is about 1/2^31 and turns the state into a fraction. Here next is 1455391637, or
  // about 0.678, so 9 * 0.678 + 1.5 is about 7.6 and the draw is 7.
  const int expected = int(9 * (next * 4.656613e-10) + 1 + 0.5);
  EXPECT_EQ(CurrentGame().random.Draw(1, 10), expected);
  EXPECT_EQ(CurrentGame().random.State(), next);
}

TEST_F(RndTest, SingleValueRangeStillAdvances) {
  CurrentGame().random.Draw(0, 77);
  EXPECT_EQ(CurrentGame().random.Draw(5, 5), 5);
  EXPECT_EQ(CurrentGame().random.State(), Step(77));
}

TEST_F(RndTest, DrawsStayInRangeWithHalfWeightEnds) {
  CurrentGame().random.Draw(0, 4321);
  int counts[4] = {};
  for (int i = 0; i < 30000; ++i) {
    // The result is the fraction * 2 + 1.5 cut to an integer: below 0.25 it is 1, from 0.75 up it
    // is 3, and the half between gives 2.
    const int v = CurrentGame().random.Draw(1, 3);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    ++counts[v];
  }
  // 1 and 3 each about a quarter, 2 about a half.
  EXPECT_NEAR(counts[1], 7500, 500);
  EXPECT_NEAR(counts[2], 15000, 500);
  EXPECT_NEAR(counts[3], 7500, 500);
}

TEST_F(RndTest, BadArgumentsReportAndKeepTheSeed) {
  const int cases[][2] = {{1, 10000}, {7, 3}, {1, -1}};
  for (const auto& c : cases) {
    CurrentGame().random.Draw(0, 99);
    hl.ClearCounters();
    EXPECT_EQ(CurrentGame().random.Draw(c[0], c[1]), 0);
    EXPECT_EQ(hl.diagnostics(), "\nRND ERROR");
    EXPECT_EQ(CurrentGame().random.State(), 99u);
  }
}

TEST_F(RndTest, SeedFileCountersAdvanceAndWrap) {
  struct Case {
    std::string file;  // empty: no file
    int16_t counter, discard;
  };
  auto record = [](int16_t a, int16_t b) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &a, 2);
    std::memcpy(s.data() + 2, &b, 2);
    return s;
  };
  // The counters wrap separately, the first after 20000 and the second after 200. A missing file,
  // a negative counter or a file too short for its fields starts again at 1.
  const Case cases[] = {
      {record(4, 9), 5, 10},
      {record(20000, 200), 1, 1},
      {record(19999, 199), 20000, 200},
      {"", 1, 1},
      {record(-7, 0), 1, 1},
      {std::string("\x05", 1), 1, 1},
  };
  for (const Case& c : cases) {
    std::remove("rnd.rnd");
    if (!c.file.empty()) dir.Write("rnd.rnd", c.file);
    hl.ClearCounters();
    AdvanceSeeds(CurrentGame().random);
    EXPECT_EQ(dir.Read("rnd.rnd").substr(0, 4), record(c.counter, c.discard));
    EXPECT_EQ(hl.diagnostics(), "");
    // Seeded from the counter, then discard count + 1 draws thrown away.
    uint32_t seed = uint16_t(c.counter);
    for (int i = 0; i <= c.discard; ++i) seed = Step(seed);
    EXPECT_EQ(CurrentGame().random.State(), seed);
  }
}

}  // namespace
