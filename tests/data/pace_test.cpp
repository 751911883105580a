/*
 * Checks how a limit on months, with an optional local time at which it ends, is read from text,
 * written back and applied. Accepted texts make a round trip through Parse, Format and Parse, so
 * the two functions must agree on both fields.
 */
#include "data/pace.h"

#include <gtest/gtest.h>

namespace {

TEST(Pace, ReadsWhatTheServerWritesAndRefusesTheRest) {
  // The edges of the range are covered: 72 is taken, while 73, 0 and -1 are refused. The months
  // line is required and may not be repeated; until is optional, and a date alone means midnight.
  struct Case {
    const char* text;
    bool ok;
    int months;
    const char* until;  // as LocalTimeText gives it back; nullptr: none
  } cases[] = {
      {"months 6\n", true, 6, nullptr},
      {"# comment\n\nmonths 72   # the whole course\nuntil 2026-05-12\n", true, 72, "2026-05-12T00:00"},
      {"until 2026-05-12T09:30\nmonths 1", true, 1, "2026-05-12T09:30"},
      {"", false, 0, nullptr},
      {"until 2026-05-12\n", false, 0, nullptr},
      {"months 0\n", false, 0, nullptr},
      {"months 73\n", false, 0, nullptr},
      {"months -1\n", false, 0, nullptr},
      {"months 6 7\n", false, 0, nullptr},
      {"months 6\nmonths 7\n", false, 0, nullptr},
      {"months 6\nuntil 2026-04-31\n", false, 0, nullptr},
      {"months 6\nuntil 2026-05-12T24:00\n", false, 0, nullptr},
      {"months 6\nuntil 12.05.2026\n", false, 0, nullptr},
      {"months 6\nspeed 2\n", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pace::Pace p;
    std::string why;
    ASSERT_EQ(pace::Parse(c.text, p, why), c.ok) << why;
    if (!c.ok) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(p.months, c.months);
    EXPECT_EQ(p.until ? pace::LocalTimeText(*p.until) : "", c.until ? c.until : "");
    pace::Pace again;
    ASSERT_TRUE(pace::Parse(pace::Format(p), again, why));
    EXPECT_EQ(again.months, p.months);
    EXPECT_EQ(again.until, p.until);
  }
}

TEST(Pace, TheLimitHoldsUntilItsTime) {
  std::time_t at;
  ASSERT_TRUE(pace::ParseLocalTime("2026-05-12T09:00", at));
  const pace::Pace p{3, at};
  // With a limit of 3, the value 3 is refused one second before the time and allowed from that
  // very second on.
  EXPECT_TRUE(pace::Allows(p, 2, at - 1));
  EXPECT_FALSE(pace::Allows(p, 3, at - 1));
  EXPECT_TRUE(pace::Allows(p, 3, at));
  EXPECT_FALSE(pace::Allows(pace::Pace{3, std::nullopt}, 3, at + 1000000));
}

}  // namespace
