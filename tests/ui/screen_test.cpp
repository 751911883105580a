/*
 * Exercises the text-page drawing calls and reads the result back from the page cell by cell, as
 * characters through Text and as colour bytes through Attr. Rows and columns count from 1 on a
 * page of 25 by 80, with row 25 used for help. Refused coordinates are checked through the
 * diagnostics text, which the harness collects until its counters are cleared. A test that looks
 * at leftovers first paints the page, so that an unwanted change shows.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/cp866.h"
#include "tests/support/screen_fixture.h"
#include "ui/colours.h"

using testkit::Attr;
using testkit::Text;

class Screen : public ScreenTest {};

TEST_F(Screen, ClearFillAttribute) {
  // The background sits in the high four bits of the attribute. Background 0 comes with foreground
  // 7, giving 0x07, while 1 and 7 come with foreground 0, giving 0x10 and 0x70.
  struct Case {
    int background;
    uint8_t attr;
  } cases[] = {{0, 0x07}, {1, 0x10}, {7, 0x70}};
  for (const auto& c : cases) {
    ZCLR(2, 3, 4, 5, c.background);
    EXPECT_EQ(Attr(2, 3), c.attr);
    EXPECT_EQ(Attr(4, 5), c.attr);
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorCol(), 3);
  }
  ZCLR(1, 1, 1, 1, 2);
  ZCLR(5, 5, 5, 5, -1);  // -1: the background of row 1, column 1
  EXPECT_EQ(Attr(5, 5), 0x20);
}

TEST_F(Screen, BadCoordinatesChangeNothing) {
  ClearScreen(1);
  struct Case {
    int top, left, bottom, right;
  } cases[] = {{26, 1, 26, 1}, {1, 0, 1, 5}, {0, 1, 2, 2}, {1, 1, 1, 81}};
  for (const auto& c : cases) {
    // Diagnostics accumulate, so they are cleared for each case; the comparison then covers
    // exactly one refusal from each of the two calls.
    hl.ClearCounters();
    ZCLR(c.top, c.left, c.bottom, c.right, 4);
    MODSCREEN(0, c.top, c.left, c.bottom, c.right, 4);
    EXPECT_EQ(hl.diagnostics(), "\nZCLR bad coordinates\nMODSCREEN bad coordinates");
  }
  for (int r = 1; r <= 24; ++r)
    for (int col = 1; col <= 80; col += 7) EXPECT_EQ(Attr(r, col), 0x10) << r << "," << col;
}

TEST_F(Screen, CursorOutOfRangeStaysPut) {
  SetCursor(3, 4);
  // Row 25 is a valid row; column 81 alone makes the pair unusable, and then the row is not taken
  // over either.
  SetCursor(25, 81);
  EXPECT_EQ(hl.diagnostics(), "\ncursor location out of range\n");
  // The message itself went to the page, teletype style, from row 3.
  EXPECT_EQ(Text(4, 1, 28), "cursor location out of range");
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorCol(), 4);
}

TEST_F(Screen, PrintingSetsOnlyTheForeground) {
  ClearScreen(1);
  MODSCREEN(0, 5, 10, 5, 20, 3);  // a bar
  PrintAt(5, 12, "abc", 14);
  // 0x3E joins background 3 of the bar with foreground 14 of the text, so printing did not bring
  // back the page's background 1.
  EXPECT_EQ(Attr(5, 12), 0x3E);
  EXPECT_EQ(Text(5, 12, 3), "abc");
  // With 1 as the first argument only the foreground changes: 0x3E becomes 0x30. Column 21 lies
  // just past the bar and still has 0x10 from the cleared page.
  MODSCREEN(1, 5, 10, 5, 20, 0);
  EXPECT_EQ(Attr(5, 12), 0x30);
  EXPECT_EQ(Attr(5, 21), 0x10);
}

TEST_F(Screen, CentredAndDown) {
  // Ten characters in columns 1 to 80 leave 70 blanks, 35 on each side, so the text starts at
  // column 36.
  PrintCentred(5, 1, 80, "0123456789", 7);
  EXPECT_EQ(Text(5, 36, 10), "0123456789");
  PrintDown(22, 80, "abcdef", 7);
  EXPECT_EQ(Text(22, 80, 1) + Text(23, 80, 1) + Text(24, 80, 1), "abc");
  EXPECT_EQ(Text(25, 80, 1), " ");  // never onto the help line
}

TEST_F(Screen, Justified) {
  // 60 characters with 5 spaces into 64: the first four gaps get one more blank.
  std::string line = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee ffffffffff";
  ASSERT_EQ(line.size(), 64u - 4u);
  PrintJustified(3, 1, line, 64, 7);
  EXPECT_EQ(Text(3, 1, 64),
            "aaaaaaaaa  bbbbbbbbb  ccccccccc  ddddddddd  eeeeeeeee ffffffffff");
  PrintJustified(4, 1, std::string(40, 'x'), 64, 7);
  EXPECT_EQ(Text(4, 1, 14), "* wrong size *");
  // One character over the width is refused like the line that is far too short, and the notice is
  // printed in place of the text.
  PrintJustified(5, 1, std::string(65, 'x'), 64, 7);
  EXPECT_EQ(Text(5, 1, 14), "* wrong size *");
}

TEST_F(Screen, WindowRestoresCellsExactly) {
  ClearScreen(1);
  PrintAt(10, 10, CP("Значение"), 14);
  platform::Page before = platform::VideoPage();
  // The caller owns the save buffer and must size it: two bytes a cell, for rows 8 to 12 and
  // columns 5 to 34, makes 300 bytes. A larger window needs a larger buffer.
  std::vector<uint8_t> buf(2 * 5 * 30);
  OpenWindow(8, 5, 12, 34, buf.data(), 15);
  EXPECT_EQ(Text(8, 5, 1), "╔");
  EXPECT_EQ(Text(12, 34, 1), "╝");
  // The word printed earlier must be blanked by the open window, otherwise the comparison after
  // closing would prove nothing.
  EXPECT_EQ(Text(10, 10, 8), "        ");
  CloseWindow(8, 5, 12, 34, buf.data());
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(platform::VideoPage().at(r, c).ch, before.at(r, c).ch);
      ASSERT_EQ(platform::VideoPage().at(r, c).attr, before.at(r, c).attr);
    }
}

TEST_F(Screen, FrameWithTableHead) {
  // Absolute screen columns, not offsets from the frame's left edge: the dividers are looked for
  // at 29 and 53 themselves.
  const int cols[] = {29, 53};
  DrawFrame(0, 11, 1, 5, 19, 77, 2, cols);
  struct Case {
    int row, col;
    const char* ch;
  } cases[] = {{1, 5, "╔"},  {1, 77, "╗"},  {19, 5, "╚"},  {19, 77, "╝"}, {3, 5, "╠"},
               {3, 77, "╣"}, {5, 5, "╟"},   {5, 77, "╢"},  {3, 29, "╤"}, {5, 29, "┼"},
               {19, 29, "╧"}, {10, 53, "│"}, {4, 29, "│"},  {3, 40, "═"}, {5, 40, "─"}};
  for (const auto& c : cases) EXPECT_EQ(Text(c.row, c.col, 1), c.ch) << c.row << "," << c.col;
  // A first argument of 1 gives single lines where 0 gave a double outline.
  DrawFrame(1, 11, 20, 1, 24, 10);
  EXPECT_EQ(Text(20, 1, 1) + Text(24, 10, 1) + Text(22, 1, 1), "┌┘│");
}

TEST_F(Screen, HelpLines) {
  HelpLine(0, 0, 3);
  EXPECT_EQ(Text(25, 8, 4), "↓→↑←");
  EXPECT_EQ(Text(25, 12, 36), " <Home> <End> - упpавление куpсоpом.");
  EXPECT_EQ(Text(25, 55, 16), "<Enter> - выбоp.");
  EXPECT_EQ(Attr(25, 1), 0x30);
  // The "p" of these words is the Latin letter.
  EXPECT_EQ(platform::VideoPage().at(25, 55 + 14).ch, 'p');
  HelpLine(1, 0, 3);
  EXPECT_EQ(Text(25, 3, 4) + "|" + Text(25, 45, 16) + "|" + Text(25, 63, 15),
            "↓→↑←|<Enter> - выбоp.|<Esc> - отмена.");
  HelpLine(2, 0, 3);
  EXPECT_EQ(Text(25, 32, 15), "<Esc> - отмена.");
  // The arrows of the previous help line stood here, so a new line must also wipe what it does not
  // overwrite.
  EXPECT_EQ(Text(25, 3, 4), "    ");
}

TEST_F(Screen, ConsoleWriteScrollsAtTheBottom) {
  PrintAt(1, 1, "top", 7);
  SetCursor(25, 1);
  // The line feed on row 25 moves the page up by one: "last" ends on row 24, "next" takes row 25
  // and the old row 1 is lost.
  ConsoleWrite("last\nnext");
  EXPECT_EQ(Text(24, 1, 4), "last");
  EXPECT_EQ(Text(25, 1, 4), "next");
  EXPECT_EQ(Text(1, 1, 3), "   ");
  ConsoleWrite("\a");
  EXPECT_EQ(hl.bells(), 1);
}

TEST_F(Screen, DetectColour) {
  EXPECT_EQ(DetectColour(), 1);
  hl.SetColourAvailable(false);
  EXPECT_EQ(DetectColour(), 0);
  EXPECT_EQ(platform::Current().Mode(), 2);
}
