/*
 * Runs the bar menu over laid-out item lists with scripted keys, checking the returned code, the
 * bells and the colours left on the page. The fixture's Lay prints the texts and ends the list,
 * and Run must come after it because the menu only recolours texts that are already there. One
 * table covers movement in a single column with a disabled item and in three columns of unequal
 * height. The other tests cover keys that arrive with unusual codes, keys typed ahead, repainting,
 * and lists with nothing to choose.
 */
#include "ui/menu.h"

#include <string>
#include <vector>

#include "tests/widgets/widget_fixture.h"

namespace {

constexpr int kWidth = 8;

class MenuTest : public WidgetTest {
 protected:
  // Items at the given positions, their texts printed in Text as callers do.
  void Lay(std::vector<MenuItem> items) {
    items_ = std::move(items);
    for (size_t i = 0; i < items_.size(); ++i) {
      // The text starts one cell right of the item's column, so the bar has a margin cell on its
      // left.
      PrintAt(items_[i].row, items_[i].col + 1, "item" + std::to_string(i), Colour(role::Text));
    }
    // RunMenu receives a pointer without a count, so a record of zeros closes the list. Without it
    // the menu would read past the vector.
    items_.push_back({0, 0, 0});
  }
  int Run(int start, int mode) {
    return RunMenu(kWidth, items_.data(), start, mode, Colour(role::Text),
                   Colour(role::MenuDisabled), Colour(role::MenuBarText),
                   Colour(role::MenuBarBack));
  }
  // True only if all kWidth cells, the margin cell included, have both bar colours; a partly
  // painted bar fails.
  bool HasBar(int i) const {
    const MenuItem& m = items_[i];
    for (int c = m.col; c < m.col + kWidth; ++c) {
      if (Fg(m.row, c) != Colour(role::MenuBarText) || Bg(m.row, c) != Colour(role::MenuBarBack))
        return false;
    }
    return true;
  }
  std::vector<MenuItem> items_;
};

// Five items in one column; item 2 cannot be chosen.
std::vector<MenuItem> Column() {
  return {{3, 10, 1}, {4, 10, 1}, {5, 10, 0}, {6, 10, 1}, {7, 10, 1}};
}

// Three columns of 11, 12 and 12 items from row 6, listed column by column.
std::vector<MenuItem> ThreeColumns() {
  std::vector<MenuItem> items;
  // Indexes run on from column to column: 0 to 10, 11 to 22, 23 to 34. Index 10 is on row 16,
  // where the second column has 11 + 10 = 21. Index 22 is on row 17, which the shorter first
  // column lacks, so Left stays there.
  const int heights[] = {11, 12, 12};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < heights[c]; ++r) {
      items.push_back({static_cast<int16_t>(6 + r), static_cast<int16_t>(2 + 26 * c), 1});
    }
  }
  return items;
}

struct NavCase {
  const char* what;
  std::vector<MenuItem> (*layout)();
  int start;
  int mode;
  const char* script;
  // Enter gives the index itself and Esc gives 100 plus the index. In step mode a cursor key
  // returns at once with minus the index plus one: moving from 0 to 1 gives -2, staying on 0 gives
  // -1. The extra one keeps index 0 apart from a plain 0.
  int result;
  int bells;
};

TEST_F(MenuTest, Navigation) {
  const NavCase cases[] = {
      {"Enter on the start", Column, 3, 0, "Enter", 3, 0},
      {"Esc keeps the position", Column, 3, 0, "Esc", 103, 0},
      {"Down skips a disabled item", Column, 1, 0, "Down Enter", 3, 0},
      {"Up skips a disabled item", Column, 3, 0, "Up Enter", 1, 0},
      {"Down wraps from the last", Column, 4, 0, "Down Enter", 0, 0},
      {"Up wraps from the first", Column, 0, 0, "Up Esc", 104, 0},
      {"Home", Column, 3, 0, "Home Enter", 0, 0},
      {"End", Column, 1, 0, "End Enter", 4, 0},
      {"Left and Right in one column stay", Column, 3, 0, "Left Right Enter", 3, 0},
      {"disabled start moves on", Column, 2, 0, "Enter", 3, 0},
      {"out-of-range start", Column, 9, 0, "Enter", 0, 0},
      {"step mode reports a move", Column, 0, 1, "Down", -2, 0},
      {"step mode reports a stay", Column, 0, 1, "Left", -1, 0},
      {"step mode Enter", Column, 4, 1, "Enter", 4, 0},
      {"a letter beeps and waits", Column, 1, 0, "\"x\" Enter", 1, 1},
      {"an unshifted 1 beeps", Column, 1, 2, "\"1\" Down Enter", 3, 1},
      {"Right from the end of column 1", ThreeColumns, 10, 0, "Right Enter", 21, 0},
      {"Right from the end of column 2", ThreeColumns, 22, 0, "Right Enter", 34, 0},
      {"Left with no item on the row", ThreeColumns, 22, 0, "Left Enter", 22, 0},
      {"Left to the first column", ThreeColumns, 21, 0, "Left Enter", 10, 0},
      {"Left across two columns", ThreeColumns, 33, 0, "Left Left Enter", 10, 0},
      {"Right stays on the last column", ThreeColumns, 34, 1, "Right", -35, 0},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The page must be cleared before Lay, which prints the texts; the other order would wipe
    // them.
    ClearScreen(Colour(role::Background));
    hl_.ClearCounters();
    Lay(c.layout());
    Keys(c.script);
    EXPECT_EQ(Run(c.start, c.mode), c.result);
    EXPECT_EQ(hl_.bells(), c.bells);
    // A key left over means that the menu returned before the script was through, even if the
    // result happens to match.
    EXPECT_FALSE(hl_.KeysLeft());
  }
}

TEST_F(MenuTest, BangKey) {
  const platform::Key bang{platform::scan::kBang, '!'};
  struct Case {
    int mode;
    // The key rings in all three modes. Mode 0 then goes on waiting, so only that pass needs an
    // Enter. Mode 1 returns the unchanged position 1 as -2, and mode 2 has the answer 97 of its
    // own.
    int result;
  } cases[] = {{0, 1}, {1, -2}, {2, 97}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ClearScreen(Colour(role::Background));
    hl_.ClearCounters();
    Lay(Column());
    hl_.PushKey(bang);
    if (c.mode == 0) Keys("Enter");
    EXPECT_EQ(Run(1, c.mode), c.result);
    EXPECT_EQ(hl_.bells(), 1);
    if (c.mode != 2) {
      EXPECT_TRUE(HasBar(1));
    }
  }
}

// The keypad gives digits with Num Lock on; the scan code still moves the bar.
TEST_F(MenuTest, KeypadKeysByScanCode) {
  Lay(Column());
  hl_.PushKey({platform::scan::kDown, '2'});
  hl_.PushKey({platform::scan::kEnter, '\r'});
  EXPECT_EQ(Run(0, 0), 1);
  EXPECT_EQ(hl_.bells(), 0);
}

TEST_F(MenuTest, WrongKeyDiscardsTheKeysTypedAhead) {
  Lay(Column());
  hl_.typedAhead = {
      platform::KeyForChar('x'), {platform::scan::kDown, 0}, {platform::scan::kDown, 0}};
  Keys("Enter");
  // If the two Down keys had survived the wrong key, the bar would have gone from 1 over the
  // disabled item to 3 and then to 4.
  EXPECT_EQ(Run(1, 0), 1);
  EXPECT_EQ(hl_.bells(), 1);
}

TEST_F(MenuTest, Painting) {
  Lay(Column());
  // Item 3 already shows in Text from its second cell: its first cell keeps
  // the colour it has. Item 4 shows in the wrong colour and is repainted whole.
  MODSCREEN(1, 6, 10, 6, 10, Colour(role::Value));
  MODSCREEN(1, 7, 10, 7, 17, Colour(role::Series1));
  Keys("Down Enter");
  EXPECT_EQ(Run(0, 0), 1);

  EXPECT_TRUE(HasBar(1));
  // The cursor is parked in the bottom right corner, away from the items.
  EXPECT_EQ(platform::VideoPage().cursorRow, 25);
  EXPECT_EQ(platform::VideoPage().cursorCol, 80);
  const int screenBack = Colour(role::Background);
  for (int c = 10; c < 10 + kWidth; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Fg(3, c), Colour(role::Text));  // the bar left item 0 in Text
    EXPECT_EQ(Bg(3, c), screenBack);
    EXPECT_EQ(Fg(5, c), Colour(role::MenuDisabled));
    EXPECT_EQ(Fg(7, c), Colour(role::Text));
    EXPECT_EQ(Bg(7, c), screenBack);
  }
  EXPECT_EQ(Fg(6, 10), Colour(role::Value));
  EXPECT_EQ(Text(4, 11, 5), "item1");
}

TEST_F(MenuTest, DisabledStartShowsDisabledOnScreenBackground) {
  Lay(Column());
  MODSCREEN(0, 5, 10, 5, 10 + kWidth - 1, Colour(role::MenuBarBack));  // a stale bar
  Keys("Enter");
  // Item 2 cannot be chosen, so the bar starts on item 3, and the old bar colour under item 2 has
  // to go.
  EXPECT_EQ(Run(2, 0), 3);
  for (int c = 10; c < 10 + kWidth; ++c) {
    EXPECT_EQ(Fg(5, c), Colour(role::MenuDisabled));
    EXPECT_EQ(Bg(5, c), Colour(role::Background));
  }
  EXPECT_TRUE(HasBar(3));
}

TEST_F(MenuTest, NothingEnabledAnswersAsCancelled) {
  Lay({{3, 10, 0}, {4, 10, 0}});
  // No key is scripted, so the menu must return without waiting. The answer has the form of Esc at
  // the start position: 100 + 1.
  EXPECT_EQ(Run(1, 0), 101);
}

}  // namespace
