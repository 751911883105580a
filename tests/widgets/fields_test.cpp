/*
 * Feeds scripted keys to the one-line entry fields and the single-key question, then checks the
 * value returned, the number of bells and the cells painted. A number field answers with a kind
 * and a value, so that Esc and an empty entry stay distinct; a text field fills the caller's
 * buffer and returns that same pointer. Refused keys ring the bell and leave the entry as it was.
 * The cursor position decides where prompt and field appear, so tests that look at the page set it
 * before the call.
 */
#include "ui/fields.h"

#include <cstring>
#include <string>

#include "tests/widgets/widget_fixture.h"

namespace {

using FieldTest = WidgetTest;

constexpr NumberEntry kEscPressed{NumberEntry::Kind::Cancelled};
constexpr NumberEntry kNothing{NumberEntry::Kind::Empty};
constexpr NumberEntry Number(double v) { return {NumberEntry::Kind::Number, v}; }

TEST_F(FieldTest, NumberFieldEntries) {
  // Refused characters are dropped and the rest still counts: "-1.5" loses the minus and the point
  // with a bell for each and reads as 15, while the fourth digit of "1234" finds a field of 3
  // full. Backspace on an empty entry also rings, and a field of length 0 takes no digit at all.
  const struct {
    int length;
    const char* script;
    NumberEntry result;
    int bells;
  } cases[] = {
      {3, "\"1234\" Enter", Number(123), 1},
      {3, "Esc", kEscPressed, 0},
      {3, "Enter", kNothing, 0},
      {3, "\"5\" Bksp Enter", kNothing, 0},
      {3, "Bksp \"7\" Enter", Number(7), 1},
      {5, "\"-1.5\" Enter", Number(15), 2},
      {5, "\"12a3\" Enter", Number(123), 1},
      {4, "\"98\" Bksp \"76\" Enter", Number(976), 0},
      {0, "\"1\" Enter", kNothing, 1},
      {9, "\"987654321\" Enter", Number(987654321), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The bell count would otherwise carry over from the case before.
    hl_.ClearCounters();
    SetCursor(10, 5);
    Keys(c.script);
    EXPECT_EQ(NumberField(CP("Сумма"), c.length, Colour(role::Value), Colour(role::FieldText),
                          Colour(role::FieldBack)),
              c.result);
    EXPECT_EQ(hl_.bells(), c.bells);
  }
}

TEST_F(FieldTest, NumberFieldDelCountsAsBackspace) {
  Keys("\"12\"");
  // This key carries character 127 with the Delete scan code; it must remove the 2 of "12" and
  // leave 1.
  hl_.PushKey({platform::scan::kDelete, 127});
  Keys("Enter");
  EXPECT_EQ(NumberField("", 3, Colour(role::Value), Colour(role::FieldText), -1), Number(1));
}

TEST_F(FieldTest, NumberFieldOnTheScreen) {
  SetCursor(10, 5);
  Keys("\"42\" Bksp Enter");
  EXPECT_EQ(NumberField(CP("Цена"), 4, Colour(role::Value), Colour(role::FieldText),
                        Colour(role::FieldBack)),
            Number(4));
  // The prompt takes columns 5 to 8 and the added "? " columns 9 and 10, so the four-cell field
  // covers 11 to 14. The 2 that was rubbed out must be blank again.
  EXPECT_EQ(Text(10, 5, 10), "Цена? 4   ");
  EXPECT_EQ(Fg(10, 5), Colour(role::Value));
  EXPECT_EQ(Fg(10, 10), Colour(role::Value));
  for (int c = 11; c <= 14; ++c) {
    EXPECT_EQ(Bg(10, c), Colour(role::FieldBack));
    EXPECT_EQ(Fg(10, c), Colour(role::FieldText));
  }
  EXPECT_EQ(Bg(10, 15), Colour(role::Background));
}

TEST_F(FieldTest, FieldBackgroundMinusOneKeepsTheCells) {
  MODSCREEN(0, 10, 1, 10, 80, Colour(role::MenuBarBack));
  SetCursor(10, 1);
  Keys("\"7\" Enter");
  EXPECT_EQ(NumberField("", 3, Colour(role::Value), Colour(role::FieldText), -1), Number(7));
  // Even an empty prompt gets its "? " in a number field, which puts the first digit in column 3.
  // A text field with an empty prompt prints nothing before the entry.
  EXPECT_EQ(Text(10, 1, 3), "? 7");
  EXPECT_EQ(Fg(10, 3), Colour(role::FieldText));
  for (int c = 3; c <= 5; ++c) EXPECT_EQ(Bg(10, c), Colour(role::MenuBarBack));
  EXPECT_EQ(Fg(10, 4), 0);  // the cleared screen's foreground, not re-coloured
}

TEST_F(FieldTest, TextFieldEntries) {
  // Mode 0 takes letters as typed, mode 1 takes digits, point and minus but refuses letters, and
  // mode 2 raises Latin letters while Cyrillic ones stay as they are: "иван Ix" becomes "иван IX".
  // Esc leaves an empty string even after letters were typed.
  const struct {
    int mode;
    int length;
    const char* script;
    const char* text;  // UTF-8
    int bells;
  } cases[] = {
      {2, 8, "\"ivan\" Enter", "IVAN", 0},
      {2, 8, "\"иван Ix\" Enter", "иван IX", 0},
      {0, 8, "\"ivan\" Enter", "ivan", 0},
      {0, 3, "\"abcd\" Enter", "abc", 1},
      {0, 8, "\"ab\" Tab \"c\" Enter", "abc", 1},
      {0, 8, "\"abc\" Esc", "", 0},
      {0, 8, "Bksp \"ab\" Bksp Bksp Bksp \"z\" Enter", "z", 2},
      {1, 8, "\"1a2.-x\" Enter", "12.-", 2},
      {1, 8, "\"12\" Bksp Enter", "1", 0},
      {0, 8, "Enter", "", 0},
      {0, 0, "\"a\" Enter", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    hl_.ClearCounters();
    SetCursor(12, 5);
    char buffer[16];
    // The filler makes stray writes visible. A field of length 8 may touch indexes 0 to 8, the
    // last for the terminating zero, and 9 to 15 must still hold '#'.
    std::memset(buffer, '#', sizeof buffer);
    Keys(c.script);
    char* got = TextField(CP("Имя"), c.length, buffer, c.mode, Colour(role::Value),
                          Colour(role::FieldText), Colour(role::FieldBack));
    EXPECT_EQ(got, buffer);
    EXPECT_EQ(cp866::ToUtf8(buffer), c.text);
    EXPECT_EQ(hl_.bells(), c.bells);
    // Nothing is written past the terminating byte of a full field.
    for (size_t i = c.length + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
  }
}

TEST_F(FieldTest, TextFieldPrompt) {
  const struct {
    const char* prompt;
    const char* shown;
  } cases[] = {{"Имя", "Имя? ab"}, {"", "ab"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    ClearScreen(Colour(role::Background));
    SetCursor(12, 5);
    Keys("\"ab\" Enter");
    // Eight characters and the terminating zero; a buffer must always be one byte longer than the
    // length passed.
    char buffer[9];
    TextField(CP(c.prompt), 8, buffer, 0, Colour(role::Value), Colour(role::FieldText),
              Colour(role::FieldBack));
    const std::string shown = c.shown;
    EXPECT_EQ(Text(12, 5, static_cast<int>(cp866::FromUtf8(shown).size())), shown);
    // The shown string ends with the two typed letters, hence the 2 taken off: "Имя? ab" has 7
    // cells, so the field starts at 5 + 7 - 2 = 10 and ends at 17. The length is taken after
    // conversion because a Cyrillic letter is two bytes in UTF-8 but one cell on the page.
    const int field = 5 + static_cast<int>(cp866::FromUtf8(shown).size()) - 2;
    EXPECT_EQ(Bg(12, field), Colour(role::FieldBack));
    EXPECT_EQ(Bg(12, field + 7), Colour(role::FieldBack));
    EXPECT_EQ(Bg(12, field + 8), Colour(role::Background));
  }
}

// Keys typed before a question appears do not answer it.
TEST_F(FieldTest, KeysTypedAheadAreDiscarded) {
  const int v = Colour(role::Value), t = Colour(role::FieldText), b = Colour(role::FieldBack);
  hl_.TypeAhead("n");
  Keys("\"y\"");
  EXPECT_EQ(AskKey("?", v), 'Y');
  hl_.TypeAhead("99");
  // Had the two nines been kept, the three-digit field would have read 995.
  Keys("\"5\" Enter");
  EXPECT_EQ(NumberField("", 3, v, t, b), Number(5));
  hl_.TypeAhead("zz");
  Keys("\"a\" Enter");
  char buffer[4];
  EXPECT_STREQ(TextField("", 3, buffer, 0, v, t, b), "a");
}

TEST_F(FieldTest, AskKeyPrintsAndReturnsTheUpperCaseKey) {
  SetCursor(24, 3);
  Keys("\"y\"");
  EXPECT_EQ(AskKey(CP("Продолжить (Y/N)? "), Colour(role::Value)), 'Y');
  EXPECT_EQ(Text(24, 3, 18), "Продолжить (Y/N)? ");
  EXPECT_EQ(Fg(24, 3), Colour(role::Value));
}

}  // namespace
