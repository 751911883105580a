/*
 * Draws text, lines and windows into the platform's page in memory, where each cell holds a
 * character and an attribute byte with the text colour in the low four bits and the background in
 * the high four. Rows and columns count from 1. Text and line drawing goes through Put, which
 * keeps the background, so an area is normally cleared first and printed on afterwards. The page
 * and its cursor are shared by all callers. Drawing alone does not update the display; the page
 * must be presented, by ShowPageNow or by a wait for a key.
 */
#include "ui/screen.h"

#include <cstring>
#include <string>

#include "platform/cp866.h"
#include "platform/platform.h"

// The order matters, as the drawing code finds entries by position: the first twelve are pairs
// picked by base + style in DrawFrame, and 12 to 23 are reached through the junction tables by
// kind.
const uint8_t BoxChars[28] = {0xBA, 0xB3, 0xCD, 0xC4, 0xC9, 0xDA, 0xC8, 0xC0, 0xBB, 0xBF,
                              0xBC, 0xD9, 0xCC, 0xC3, 0xC7, 0xB9, 0xB4, 0xB6, 0xCB, 0xC2,
                              0xD1, 0xCA, 0xC1, 0xCF, 0xCE, 0xC5, 0xD8, 0xD7};

namespace {

platform::Page& Pg() { return platform::VideoPage(); }

bool RowOk(int r) { return r >= 1 && r <= platform::kRows; }
bool ColOk(int c) { return c >= 1 && c <= platform::kCols; }
// Checks the corners only, not their order; a reversed rectangle passes and the loops over it do
// nothing.
bool RectOk(int top, int left, int bottom, int right) {
  return RowOk(top) && RowOk(bottom) && ColOk(left) && ColOk(right);
}

// Writes a character at a cell, keeping its background; cells off the page are skipped.
void Put(int row, int col, uint8_t ch, int fg) {
  if (!RowOk(row) || !ColOk(col)) return;
  platform::Cell& cell = Pg().at(row, col);
  cell.ch = ch;
  // Attribute 0x17 with text colour 14 becomes 0x1E.
  cell.attr = static_cast<uint8_t>((cell.attr & 0xF0) | (fg & 0x0F));
}

// Junction characters by kind: left, right, top, bottom.
constexpr int kLeftJ[3] = {12, 13, 14};
constexpr int kRightJ[3] = {15, 16, 17};
constexpr int kTopJ[3] = {18, 19, 20};
constexpr int kBottomJ[3] = {21, 22, 23};

}  // namespace

void SetCursor(int row, int col) {
  if (!RowOk(row) || !ColOk(col)) {
    // The message goes out at the cursor, which then stays where it was.
    int r = Pg().cursorRow, c = Pg().cursorCol;
    // The message is written into the page too. It has a line feed at each end, so with the cursor
    // on row 25 the page scrolls up twice.
    ConsoleWrite("\ncursor location out of range\n");
    Pg().cursorRow = r;
    Pg().cursorCol = c;
    return;
  }
  Pg().cursorRow = row;
  Pg().cursorCol = col;
}

int CursorRow() { return Pg().cursorRow; }
int CursorCol() { return Pg().cursorCol; }

void PutChar(uint8_t ch, int fg) {
  // Past column 80 nothing is written; the cursor keeps moving right.
  Put(Pg().cursorRow, Pg().cursorCol, ch, fg);
  ++Pg().cursorCol;
}

void PrintHere(std::string_view text, int fg) {
  // Each byte fills one cell, so text must be in a one-byte encoding such as CP866; Cyrillic in
  // UTF-8 would take two cells a letter.
  for (char c : text) PutChar(static_cast<uint8_t>(c), fg);
}

void PrintAt(int row, int col, std::string_view text, int fg) {
  // If the position is refused the cursor does not move, and the text is printed where it already
  // stood.
  SetCursor(row, col);
  PrintHere(text, fg);
}

void PrintCentred(int row, int col, int width, std::string_view text, int fg) {
  int len = static_cast<int>(text.size());
  // The halves are cut separately: width 68 and 9 characters give 34 - 4, so the text starts at
  // col + 30. A text longer than the width starts left of col.
  PrintAt(row, col + width / 2 - len / 2, text, fg);
}

void PrintDown(int row, int col, std::string_view text, int fg) {
  if (!ColOk(col)) return;
  for (char c : text) {
    // Stops short of the bottom row, the one HelpLine uses.
    if (row >= platform::kRows) break;
    Put(row, col, static_cast<uint8_t>(c), fg);
    ++row;
  }
}

void PrintJustified(int row, int col, std::string_view text, int width, int fg) {
  int n = static_cast<int>(text.size());
  // Accepts only lengths from 65 percent of the width up to the width, so gaps do not grow too
  // wide: for width 50, 33 characters pass and 32 do not.
  if (n > width || n < 0.65 * width) {
    PrintAt(row, col, "* wrong size *", fg);
    return;
  }
  int spaces = 0;
  for (char c : text)
    if (c == ' ') ++spaces;
  // Extra blanks go round-robin over the gaps from the first one; a line with
  // more gaps than fit simply shares them over all of them.
  int extra = width - n;
  std::string line;
  line.reserve(static_cast<size_t>(width));
  int gap = 0;
  for (char c : text) {
    line += c;
    if (c == ' ' && spaces > 0) {
      // With 5 extra blanks and 3 gaps, each gap gets 1 and the first two get one more: 2, 2, 1.
      int add = extra / spaces + (gap < extra % spaces ? 1 : 0);
      line.append(static_cast<size_t>(add), ' ');
      ++gap;
    }
  }
  PrintAt(row, col, line, fg);
}

// Takes the top left cell as representative of the whole page. The mask drops the top bit, so a
// lit background of 9 reads as 1.
int ScreenBackground() { return (Pg().at(1, 1).attr >> 4) & 7; }

void ZCLR(int top, int left, int bottom, int right, int background) {
  if (background == -1) background = ScreenBackground();
  if (!RectOk(top, left, bottom, right)) {
    ConsoleWrite("\nZCLR bad coordinates");
    return;
  }
  auto fill = static_cast<uint8_t>((background * 16) % 256);
  // A zero attribute would be black on black. Put sets its own text colour, but ConsoleWrite keeps
  // the cell's, and its messages would be invisible.
  if (fill == 0) fill = 7;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) Pg().at(r, c) = platform::Cell{' ', fill};
  // Callers may rely on the cursor being at the top left of the cleared area, ready for PrintHere.
  Pg().cursorRow = top;
  Pg().cursorCol = left;
}

void ClearRows(int top, int bottom, int background) { ZCLR(top, 1, bottom, 80, background); }
void ClearScreen(int background) { ZCLR(1, 1, 25, 80, background); }

// Recolours cells without touching their characters: layer 1 sets the text colour, any other value
// the background. On 0x1E, layer 1 with colour 4 gives 0x14, and layer 0 with colour 9 gives 0x9E.
// The -1 shorthand works for the background only.
void MODSCREEN(int layer, int top, int left, int bottom, int right, int colour) {
  if (layer == 0 && colour == -1) colour = ScreenBackground();
  if (!RectOk(top, left, bottom, right)) {
    ConsoleWrite("\nMODSCREEN bad coordinates");
    return;
  }
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      uint8_t& a = Pg().at(r, c).attr;
      if (layer == 1)
        a = static_cast<uint8_t>((a & 0xF0) | (colour & 0x0F));
      else
        a = static_cast<uint8_t>((a & 0x0F) | ((colour & 0x0F) << 4));
    }
}

// Moves the cursor to the cell as a side effect, so set it again before PrintHere. A position off
// the page yields the SetCursor message and 0.
int CellForeground(int row, int col) {
  SetCursor(row, col);
  if (!RowOk(row) || !ColOk(col)) return 0;
  return Pg().at(row, col).attr & 0x0F;
}

void SaveCells(int top, int left, int bottom, int right, uint8_t* buffer) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      // Cells off the page still take their two bytes, which keeps the buffer in step with
      // RestoreCells, where the pointer also advances over them.
      platform::Cell cell = (RowOk(r) && ColOk(c)) ? Pg().at(r, c) : platform::Cell{};
      *buffer++ = cell.ch;
      *buffer++ = cell.attr;
    }
}

void RestoreCells(int top, int left, int bottom, int right, const uint8_t* buffer) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      if (RowOk(r) && ColOk(c)) Pg().at(r, c) = platform::Cell{buffer[0], buffer[1]};
      buffer += 2;
    }
}

// Saving must come before clearing. The caller owns the buffer, which needs two bytes for each
// cell of the rectangle and must live until CloseWindow.
void OpenWindow(int top, int left, int bottom, int right, uint8_t* buffer, int fg) {
  SaveCells(top, left, bottom, right, buffer);
  ZCLR(top, left, bottom, right, -1);
  DrawFrame(0, fg, top, left, bottom, right);
}

// Puts back whatever was there at opening, so overlapping windows must be closed in reverse order.
void CloseWindow(int top, int left, int bottom, int right, const uint8_t* buffer) {
  RestoreCells(top, left, bottom, right, buffer);
}

// kind must be 0 to 2, as it indexes the junction tables unchecked. Kind 0 draws the line
// DrawFrame uses for style 0; the others draw that of style 1.
void HLine(int kind, int row, int left, int right, int fg) {
  Put(row, left, BoxChars[kLeftJ[kind]], fg);
  Put(row, right, BoxChars[kRightJ[kind]], fg);
  uint8_t line = BoxChars[kind == 0 ? 2 : 3];
  for (int c = left + 1; c < right; ++c) Put(row, c, line, fg);
}

void VLine(int kind, int col, int top, int bottom, int fg) {
  Put(top, col, BoxChars[kTopJ[kind]], fg);
  Put(bottom, col, BoxChars[kBottomJ[kind]], fg);
  uint8_t line = BoxChars[kind == 0 ? 0 : 1];
  for (int r = top + 1; r < bottom; ++r) Put(r, col, line, fg);
}

void DrawFrame(int style, int fg, int top, int left, int bottom, int right, int columnCount,
               const int* columns) {
  int s = style ? 1 : 0;
  Put(top, left, BoxChars[4 + s], fg);
  for (int c = left + 1; c < right; ++c) Put(top, c, BoxChars[2 + s], fg);
  Put(top, right, BoxChars[8 + s], fg);
  for (int r = top + 1; r < bottom; ++r) Put(r, right, BoxChars[0 + s], fg);
  Put(bottom, right, BoxChars[10 + s], fg);
  for (int c = left + 1; c < right; ++c) Put(bottom, c, BoxChars[2 + s], fg);
  Put(bottom, left, BoxChars[6 + s], fg);
  for (int r = top + 1; r < bottom; ++r) Put(r, left, BoxChars[0 + s], fg);
  // Without columns this is a plain frame. With them, rules are added at top + 2 and top + 4, so
  // the frame has to be tall enough to hold both.
  if (columnCount == 0 || columns == nullptr) return;
  HLine(0, top + 2, left, right, fg);
  HLine(2, top + 4, left, right, fg);
  for (int i = 0; i < columnCount; ++i) {
    // At most eight entries are read; a larger count draws the eighth column again.
    int p = columns[i < 8 ? i : 7];
    // The order counts: VLine replaces the upper rule's cell with a junction but also overwrites
    // the lower rule's cell, so the crossing has to be put there last.
    VLine(2, p, top + 2, bottom, fg);
    Put(top + 4, p, BoxChars[25], fg);  // ┼
  }
}

void HelpLine(int kind, int fg, int background) {
  // Sets the row's background, which the printing below leaves alone.
  ClearRows(25, 25, background);
  // Down, right, up and left arrows, then the cursor-key help. The "p" in
  // "упpавление", "куpсоpом" and "выбоp" is the Latin letter, as the game has it.
  static const std::string kArrows =
      std::string("\x19\x1A\x18\x1B") + CP(" <Home> <End> - упpавление куpсоpом.");
  static const std::string kEnter = CP("<Enter> - выбоp.");
  static const std::string kEsc = CP("<Esc> - отмена.");
  switch (kind) {
    case 0:
      PrintAt(25, 8, kArrows, fg);
      PrintAt(25, 55, kEnter, fg);
      break;
    case 1:
      PrintAt(25, 3, kArrows, fg);
      PrintAt(25, 45, kEnter, fg);
      PrintAt(25, 63, kEsc, fg);
      break;
    default:
      PrintAt(25, 32, kEsc, fg);
      break;
  }
}

void SetVideoMode(int mode) {
  platform::Backend& b = platform::Current();
  // Without colour, a request for mode 3 becomes mode 2; DetectColour relies on this when it reads
  // the mode back.
  if (mode == 3 && !b.ColourAvailable()) mode = 2;
  b.SetMode(mode);
  // Setting a mode clears the page and homes the cursor.
  for (auto& row : Pg().cells)
    for (auto& cell : row) cell = platform::Cell{' ', 0x07};
  Pg().cursorRow = 1;
  Pg().cursorCol = 1;
}

// Not a pure query: it clears the page, homes the cursor and leaves the display in the last mode
// that was set.
int DetectColour() {
  SetVideoMode(2);
  SetVideoMode(3);
  return platform::Current().Mode() == 3 ? 1 : 0;
}

void Bell() { platform::Current().Bell(); }

void ShowPageNow() { platform::Current().Present(platform::VideoPage()); }

void RepaintDisplay() { platform::Current().Repaint(); }

// Writes like a teletype, with wrapping and scrolling that PutChar does not have, and also passes
// the text to the backend's diagnostic output.
void ConsoleWrite(std::string_view text) {
  platform::Current().Diagnostic(text);
  platform::Page& p = Pg();
  auto scroll = [&p] {
    // Moves rows 2 to 25 up by one. Source and target overlap, hence memmove, and the rows must be
    // contiguous in memory.
    std::memmove(&p.cells[0][0], &p.cells[1][0], sizeof(platform::Cell) * platform::kCols * 24);
    for (auto& cell : p.cells[24]) cell = platform::Cell{' ', 0x07};
    p.cursorRow = 25;
  };
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (p.cursorRow < 1) p.cursorRow = 1;
    if (p.cursorCol < 1) p.cursorCol = 1;
    if (p.cursorRow > 25) scroll();
    switch (c) {
      case '\n':  // the C library's line feed is carriage return and line feed
        p.cursorCol = 1;
        if (++p.cursorRow > 25) scroll();
        break;
      case '\r':
        p.cursorCol = 1;
        break;
      case 7:
        Bell();
        break;
      case 8:
        if (p.cursorCol > 1) --p.cursorCol;
        break;
      default:
        // Wrapping waits for the next printable character: after column 80 the cursor stands at
        // 81, so a line feed following a full line does not leave an empty row.
        if (p.cursorCol > 80) {
          p.cursorCol = 1;
          if (++p.cursorRow > 25) scroll();
        }
        p.at(p.cursorRow, p.cursorCol).ch = c;  // a teletype keeps the cell's colours
        ++p.cursorCol;
        break;
    }
  }
}
