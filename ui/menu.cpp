/*
 * Moves a highlight bar over item texts that are already on the page, by recolouring cells only,
 * and turns keys into one integer code. RunMenu wraps the caller's table in a Menu, paints the
 * items once, then loops: ReadMenuKey gives a key, the bar is hidden, the position moves, the bar
 * is shown again. ChooseFromMenu supplies the colours and has DecodeMenuResult split the code into
 * a kind and an item. The current position lives only in RunMenu; Menu changes nothing but the
 * page.
 */
#include "ui/menu.h"

#include "platform/platform.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

enum class MenuKey { kUp, kDown, kLeft, kRight, kHome, kEnd, kChoose, kCancel, kBang };

// Waits for a key the menu understands. Keys are told apart by scan code
// alone, so the keypad works whatever the Num Lock state; '!' is the shifted
// 1 key. Anything else rings the bell and drops the keys typed ahead.
MenuKey ReadMenuKey() {
  namespace scan = platform::scan;
  for (;;) {
    const platform::Key key = WaitScanKey();
    switch (key.scan) {
      case scan::kUp:
        return MenuKey::kUp;
      case scan::kDown:
        return MenuKey::kDown;
      case scan::kLeft:
        return MenuKey::kLeft;
      case scan::kRight:
        return MenuKey::kRight;
      case scan::kHome:
        return MenuKey::kHome;
      case scan::kEnd:
        return MenuKey::kEnd;
      case scan::kEnter:
        return MenuKey::kChoose;
      case scan::kEsc:
        return MenuKey::kCancel;
      case scan::kBang:
        // The unshifted 1 has the same scan code, so the character decides; a plain 1 falls
        // through to the bell like any unknown key.
        if (key.ch == '!') {
          Bell();
          return MenuKey::kBang;
        }
        break;
      default:
        break;
    }
    Bell();
    FlushKeys();
  }
}

// Keeps the caller's pointer, not a copy, so the table must outlive the object. The constructor
// counts items up to the row of 0, and a table without that entry would be read past its end.
class Menu {
 public:
  Menu(int width, const MenuItem* items, int textColour, int disabledColour, int barText,
       int barBack)
      : width_(width),
        items_(items),
        text_(textColour),
        disabled_(disabledColour),
        barText_(barText),
        barBack_(barBack) {
    while (items_[count_].row != 0) ++count_;
  }

  int count() const { return count_; }
  bool Enabled(int i) const { return items_[i].enabled != 0; }
  bool AnyEnabled() const {
    for (int i = 0; i < count_; ++i) {
      if (Enabled(i)) return true;
    }
    return false;
  }

  void PaintForeground(int i, int colour) const {
    const MenuItem& m = items_[i];
    MODSCREEN(1, m.row, m.col, m.row, m.col + width_ - 1, colour);
  }
  // A colour of -1 makes MODSCREEN use the background of the page's top left cell, which is how a
  // bar is removed.
  void PaintBackground(int i, int colour) const {
    const MenuItem& m = items_[i];
    MODSCREEN(0, m.row, m.col, m.row, m.col + width_ - 1, colour);
  }

  // Gives every item but the current one its colour, touching only the items
  // whose text shows a different one.
  void PaintOthers(int current) const {
    for (int i = 0; i < count_; ++i) {
      if (i == current) continue;
      const int wanted = Enabled(i) ? text_ : disabled_;
      // The probe is one column right of the bar's start, where the text is expected.
      // CellForeground also moves the cursor, so ShowBar has to run afterwards to park it in the
      // bottom right corner.
      if (CellForeground(items_[i].row, items_[i].col + 1) != wanted) PaintForeground(i, wanted);
    }
  }

  void ShowBar(int i) const {
    PaintForeground(i, barText_);
    PaintBackground(i, barBack_);
    SetCursor(platform::kRows, platform::kCols);
  }
  // The plain text colour is enough here because the bar only ever rests on enabled items.
  void HideBar(int i) const {
    PaintForeground(i, text_);
    PaintBackground(i, -1);
  }

  // The next (step +1) or previous (step -1) enabled item, wrapping round.
  int Step(int from, int step) const {
    int i = from;
    for (int n = 0; n < count_; ++n) {
      // Adding count_ keeps the dividend from going negative: with 4 items, a step of -1 from 0
      // gives 3 % 4 = 3. After count_ tries the walk is back at its start, so a sole enabled item
      // returns itself.
      i = (i + step + count_) % count_;
      if (Enabled(i)) return i;
    }
    return from;
  }
  // The nearest enabled item on the same row in the direction of step.
  int Across(int from, int step) const {
    // Walks in table order without wrapping, so items sharing a row must be listed from left to
    // right.
    for (int i = from + step; i >= 0 && i < count_; i += step) {
      if (Enabled(i) && items_[i].row == items_[from].row) return i;
    }
    return from;
  }
  int FirstFrom(int from, int step) const {
    for (int i = from; i >= 0 && i < count_; i += step) {
      if (Enabled(i)) return i;
    }
    return from;
  }

 private:
  int width_;
  const MenuItem* items_;
  int count_ = 0;
  int text_, disabled_, barText_, barBack_;
};

}  // namespace

int16_t RunMenu(int width, const MenuItem* items, int start, int mode, int textColour,
                int disabledColour, int barText, int barBack) {
  const Menu menu(width, items, textColour, disabledColour, barText, barBack);
  const int last = menu.count() - 1;
  // An empty table answers at once with the code for Esc on item 0, and no key is read.
  if (last < 0) return 100;
  if (start < 0 || start > last) start = 0;
  // Nothing can be chosen: the menu answers as if left with Esc.
  if (!menu.AnyEnabled()) return static_cast<int16_t>(100 + start);

  // PaintOthers sets text colours only, so a bar background left on a disabled start item has to
  // be removed here.
  if (!menu.Enabled(start)) {
    menu.PaintForeground(start, disabledColour);
    menu.PaintBackground(start, -1);
  }
  int current = menu.Enabled(start) ? start : menu.Step(start, +1);
  menu.PaintOthers(current);
  menu.ShowBar(current);

  for (;;) {
    const MenuKey key = ReadMenuKey();
    if (key == MenuKey::kChoose) return static_cast<int16_t>(current);
    if (key == MenuKey::kCancel) return static_cast<int16_t>(current + 100);
    // Enter, Esc and this exit leave before HideBar, so the bar stays visible on the page.
    if (key == MenuKey::kBang && mode == 2) return 97;

    menu.HideBar(current);
    switch (key) {
      case MenuKey::kUp:
        current = menu.Step(current, -1);
        break;
      case MenuKey::kDown:
        current = menu.Step(current, +1);
        break;
      case MenuKey::kLeft:
        current = menu.Across(current, -1);
        break;
      case MenuKey::kRight:
        current = menu.Across(current, +1);
        break;
      case MenuKey::kHome:
        current = menu.FirstFrom(0, +1);
        break;
      case MenuKey::kEnd:
        current = menu.FirstFrom(last, -1);
        break;
      default:  // '!' outside the main menu: no move
        break;
    }
    menu.ShowBar(current);
    // Also reached when the bar could not move, as with Left at the first item of a row. The added
    // 1 keeps item 0 apart from Enter on it: item 0 gives -1, item 2 gives -3.
    if (mode == 1) return static_cast<int16_t>(-(current + 1));
  }
}

// Undoes RunMenu's coding: 103 is Esc on item 3, -3 is a move to item 2. Tables must stay below
// 100 items, and a main menu below 98, or an index would be taken for one of the special codes.
MenuResult DecodeMenuResult(int code, MenuMode mode) {
  constexpr int kEscBase = 100, kRedraw = 97;
  if (code >= kEscBase) return {MenuResult::Kind::Cancelled, code - kEscBase};
  if (code < 0) return {MenuResult::Kind::Moved, -code - 1};
  if (mode == MenuMode::Main && code == kRedraw) return {MenuResult::Kind::Redraw, -1};
  return {MenuResult::Kind::Chosen, code};
}

MenuResult ChooseFromMenu(int width, const MenuItem* items, int start, int textColour,
                          MenuMode mode) {
  const int code =
      RunMenu(width, items, start, static_cast<int>(mode), textColour, Colour(role::MenuDisabled),
              Colour(role::MenuBarText), Colour(role::MenuBarBack));
  return DecodeMenuResult(code, mode);
}
