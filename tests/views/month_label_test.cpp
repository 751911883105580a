/*
 * Checks that a label's month and two-digit year follow from the record's base year, its month
 * counter and an offset in months.
 */
#include "views/month_label.h"

#include <gtest/gtest.h>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"
#include "ui/screen.h"

class MonthLabels : public ScreenTest {};

TEST_F(MonthLabels, AcrossTheYear) {
  // Counter 1 is January of the base year. With 2024, 5 + 11 = 16 is the fourth month of the next
  // year, so "АПР 25".
  struct Case {
    int base, counter, offset;
    const char* label;
  } cases[] = {{1991, 13, 0, "ЯНВ 92"}, {1991, 13, -1, "ДЕК 91"}, {1991, 1, 0, "ЯНВ 91"},
               {1991, 12, 1, "ЯНВ 92"}, {1999, 12, 1, "ЯНВ 00"},  {2024, 5, 11, "АПР 25"}};
  for (const auto& c : cases) {
    CurrentGame().record.baseYear = static_cast<int16_t>(c.base);
    CurrentGame().record.monthCounter = static_cast<int16_t>(c.counter);
    EXPECT_EQ(cp866::ToUtf8(MonthLabelText(c.offset)), c.label);
  }
  // Relies on the record left by the last case, base year 2024 and counter 5.
  SetCursor(3, 10);
  MonthLabel(0);
  EXPECT_EQ(testkit::Text(3, 10, 6), "МАЙ 24");
  EXPECT_EQ(testkit::Fg(3, 10), 15);
}
