/*
 * Drives the key and second waits with scripted keys and a clock set by hand, then reads back the
 * key returned or the second the clock stopped on.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "platform/cp866.h"
#include "tests/support/screen_fixture.h"

class Keyboard : public ScreenTest {};

TEST_F(Keyboard, WaitKeyUpperCasesLatinOnly) {
  ASSERT_TRUE(hl.Script("Up \"aZж\""));
  EXPECT_EQ(WaitKey(), 'A');  // the cursor key has no character and is passed over
  EXPECT_EQ(WaitKeyRaw(), 'Z');
  EXPECT_EQ(WaitKey(), static_cast<uint8_t>(CP("ж")[0]));
}

TEST_F(Keyboard, WaitSecondsFollowsTheSecondsField) {
  struct Case {
    int64_t startMs;
    int n;
    int endSecond;
  } cases[] = {{58'000, 5, 3}, {58'900, 5, 3}, {10'000, 0, 10}, {0, 1, 1}};
  // A start at 58'900 ends on second 3 just as 58'000 does: five changes of the seconds field are
  // counted, not 5000 ms.
  for (const auto& c : cases) {
    hl.SetClockMs(c.startMs);
    WaitSeconds(c.n);
    EXPECT_EQ(ClockSecond(), c.endSecond) << c.startMs << " + " << c.n;
  }
}

TEST_F(Keyboard, AKeyEndsTheWaitAndIsConsumed) {
  hl.SetClockMs(0);
  ASSERT_TRUE(hl.Script("wait 2 \"x\" \"y\""));
  WaitSeconds(5);
  EXPECT_EQ(ClockSecond(), 2);
  EXPECT_EQ(WaitKey(), 'Y');
}

TEST_F(Keyboard, ElapsedSecondsWrapsAtTheMinute) {
  hl.SetClockMs(50'000);
  EXPECT_EQ(ElapsedSeconds(1), 0);
  // 120'000 ms is second 0 and the start was second 50, so 70 real seconds read as 10. Both reads
  // count from the start that the argument 1 set.
  hl.SetClockMs(50'000 + 70'000);
  EXPECT_EQ(ElapsedSeconds(0), 10);
  hl.SetClockMs(50'000 + 15'000);
  EXPECT_EQ(ElapsedSeconds(0), 15);
}
