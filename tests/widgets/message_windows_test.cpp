/*
 * Checks the yes/no question, the error window and the wait for Esc, both while they are shown and
 * after they close. The harness keeps pages captured during a wait in its shots, and the tests
 * read the open window from there because the final page no longer has it. A letter pattern
 * painted beforehand and copied to before_ is then compared with the final page to show which
 * cells came back.
 */
#include "ui/message_windows.h"

#include <cstring>
#include <string>

#include "tests/widgets/widget_fixture.h"
#include "ui/keyboard.h"

namespace {

class MessageWindowTest : public WidgetTest {
 protected:
  // A page of letters in changing colours, so that every restored cell shows.
  void FillPattern() {
    auto& page = platform::VideoPage();
    for (int r = 1; r <= 24; ++r) {
      for (int c = 1; c <= 80; ++c) {
        // Neighbouring cells in a row differ in letter and colour, so a restore that is off by one
        // column is noticed. The remainder of 16 keeps the varying part within the foreground bits
        // and the background at 1.
        page.at(r, c).ch = static_cast<uint8_t>('a' + (r + c) % 26);
        page.at(r, c).attr = static_cast<uint8_t>(0x10 + (r * 3 + c) % 16);
      }
    }
    // The copy must be taken after the fill and before the window opens, as SameAsBefore compares
    // against it.
    before_ = page;
  }
  bool SameAsBefore(int row, int col) const {
    const platform::Cell& now = Screen().at(row, col);
    const platform::Cell& was = before_.at(row, col);
    return now.ch == was.ch && now.attr == was.attr;
  }
  platform::Page before_;
};

TEST_F(MessageWindowTest, AskYesNoAnswers) {
  const struct {
    const char* script;
    bool yes;
  } cases[] = {
      {"Enter", true},      {"Right Enter", false},     {"Esc", false},
      {"Right Esc", false}, {"Right Left Enter", true}, {"End Home Enter", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Keys(c.script);
    EXPECT_EQ(AskYesNo(23, 26), c.yes);
  }
}

TEST_F(MessageWindowTest, AskYesNoWindowAndClearedRow) {
  FillPattern();
  Keys("Right Enter");
  ASSERT_FALSE(AskYesNo(23, 26));
  // The first and last shots serve as the states before and after the bar moves, so they must be
  // two different captures.
  ASSERT_GE(hl_.shots.size(), 2u);

  // While asking: the frame over rows 22..24, columns 21..57, the question
  // at column 26 and the bar over "Да", then over "Нет".
  const platform::Page& first = hl_.shots.front();
  EXPECT_EQ(Text(22, 21, 1, first), "╔");
  EXPECT_EQ(Text(24, 57, 1, first), "╝");
  EXPECT_EQ(Fg(22, 21, first), Colour(role::WindowFrame));
  EXPECT_EQ(Text(23, 26, 29, first), "Вы согласны ( Да  или  Нет )?");
  EXPECT_EQ(Fg(23, 26, first), Colour(role::Text));
  // With the question starting at column 26, "Да" falls on columns 40 and 41, and the bar of three
  // cells also covers the blank after it. "Нет" fills its three cells, 49 to 51.
  for (int c = 40; c <= 42; ++c) {
    EXPECT_EQ(Fg(23, c, first), Colour(role::MenuBarText));
    EXPECT_EQ(Bg(23, c, first), Colour(role::MenuBarBack));
  }
  EXPECT_EQ(Bg(23, 43, first), Colour(role::Background));
  const platform::Page& second = hl_.shots.back();
  EXPECT_EQ(Bg(23, 40, second), Colour(role::Background));
  for (int c = 49; c <= 51; ++c) EXPECT_EQ(Bg(23, c, second), Colour(role::MenuBarBack));

  // Afterwards: row 23 stays cleared from column 22, everything else is back.
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      SCOPED_TRACE(testing::Message() << r << "," << c);
      if (r == 23 && c >= 22) {
        EXPECT_EQ(Screen().at(r, c).ch, ' ');
        EXPECT_EQ(Bg(r, c), Colour(role::Background));
      } else {
        EXPECT_TRUE(SameAsBefore(r, c));
      }
    }
  }
}

TEST_F(MessageWindowTest, ShowErrorWindowForFiveSeconds) {
  const std::string text = " Нет места на диске для сохранения игры.";  // 40 characters
  FillPattern();
  const int64_t start = hl_.NowMs();
  ShowError(CP(text));
  EXPECT_EQ(hl_.bells(), 1);
  const int64_t waited = hl_.NowMs() - start;
  // A wait counted by the seconds field can begin in the middle of a second, so the bounds allow a
  // second either way.
  EXPECT_GE(waited, 4000);
  EXPECT_LE(waited, 6000);

  ASSERT_FALSE(hl_.shots.empty());
  const platform::Page& shown = hl_.shots.front();
  EXPECT_EQ(Text(20, 18, 1, shown), "╔");
  EXPECT_EQ(Text(23, 62, 1, shown), "╝");
  // Column 17 is just outside the frame and must still show the pattern while the window is open.
  EXPECT_EQ(Text(20, 17, 1, shown), Text(20, 17, 1, before_));
  EXPECT_EQ(Text(21, 27, 27, shown), "*** СООБЩЕНИЕ ОБ ОШИБКЕ ***");
  EXPECT_EQ(Text(22, 20, 40, shown), text);
  EXPECT_EQ(Fg(22, 20, shown), Colour(role::Text));

  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) EXPECT_TRUE(SameAsBefore(r, c)) << r << "," << c;
  }
}

TEST_F(MessageWindowTest, ShowErrorEndsAtAKeyAndConsumesIt) {
  Keys("wait 1 \"x\" Enter");
  const int64_t start = hl_.NowMs();
  ShowError(CP(" Ошибка. "));
  EXPECT_LT(hl_.NowMs() - start, 3000);
  // Only the x is used up by the window; the Enter behind it must still be there for the next
  // reader.
  EXPECT_EQ(WaitScanKey().scan, platform::scan::kEnter);
}

TEST_F(MessageWindowTest, ShowErrorKeepsAnOverlongTextOnTheScreen) {
  const std::string text(120, 'x');
  ShowError(text);
  ASSERT_FALSE(hl_.shots.empty());
  EXPECT_EQ(Text(20, 1, 1, hl_.shots.front()), "╔");
  // A window laid out for 120 characters would not fit in 80 columns, and bad coordinates are
  // reported in the diagnostics, so an empty text shows that the window was kept on the page.
  EXPECT_EQ(hl_.diagnostics(), "");
}

TEST_F(MessageWindowTest, WaitEscBeepsAtOtherKeys) {
  Keys("\"a\" Enter Up Esc");
  WaitEsc();
  EXPECT_EQ(hl_.bells(), 2);  // the cursor key has no character and is not seen
  EXPECT_FALSE(hl_.KeysLeft());
}

}  // namespace
