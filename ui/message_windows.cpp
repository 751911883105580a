/*
 * Shows dialogs on top of the current page and, in most cases, puts back the cells they covered.
 * The pattern is to size a buffer with CellBuffer, let OpenWindow save and clear the rectangle,
 * print, wait, and call CloseWindow; all three calls must get the same rectangle. AskYesNo waits
 * through the menu engine, ShowError through the seconds clock, and the message windows through a
 * single key. ShowWorkingMessage instead replaces the whole page and returns without waiting.
 */
#include "ui/message_windows.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

// Room for the cells of a window over the rectangle.
std::vector<uint8_t> CellBuffer(int top, int left, int bottom, int right) {
  // Two bytes for each cell, both edges included: 3 rows by 37 columns need 222 bytes.
  return std::vector<uint8_t>(2 * static_cast<size_t>(bottom - top + 1) * (right - left + 1));
}

}  // namespace

// For the window to lie wholly on the page, row must be 2 to 24 and col 6 to 49.
bool AskYesNo(int row, int col) {
  // Done before the cells are saved, so this part of the row stays cleared after the window
  // closes.
  ZCLR(row, 22, row, 80, Colour(role::Background));
  const int top = row - 1, left = col - 5, bottom = row + 1, right = col + 31;
  std::vector<uint8_t> saved = CellBuffer(top, left, bottom, right);
  OpenWindow(top, left, bottom, right, saved.data(), Colour(role::WindowFrame));
  PrintAt(row, col, CP("Вы согласны ( Да  или  Нет )?"), Colour(role::Text));
  // Offsets 14 and 23 are the first letters of the two words in the question; a bar 3 wide covers
  // "Да" with a blank, and "Нет" exactly.
  const MenuItem items[] = {
      {static_cast<int16_t>(row), static_cast<int16_t>(col + 14), 1},
      {static_cast<int16_t>(row), static_cast<int16_t>(col + 23), 1},
      {0, 0, 0},
  };
  const MenuResult choice = ChooseFromMenu(3, items, 0, Colour(role::Text));
  CloseWindow(top, left, bottom, right, saved.data());
  // Esc on "Да" also reports item 0, so the kind must be tested as well.
  return choice.chosen() && choice.item == 0;
}

void ShowError(std::string_view text) {
  // The window is centred on column 40 and must stay on the screen.
  constexpr size_t kLongest = 75;
  if (text.size() > kLongest) text = text.substr(0, kLongest);
  // 75 characters give h = 39 and columns 1 to 79; one more would give h = 40 and a left edge of
  // 0, off the page.
  const int h = (static_cast<int>(text.size()) + 4) / 2;
  const int top = 20, left = 40 - h, bottom = 23, right = 40 + h;
  std::vector<uint8_t> saved = CellBuffer(top, left, bottom, right);
  OpenWindow(top, left, bottom, right, saved.data(), Colour(role::WindowFrame));
  PrintAt(21, 27, CP("*** СООБЩЕНИЕ ОБ ОШИБКЕ ***"), Colour(role::Text));
  PrintAt(22, 42 - h, text, Colour(role::Text));
  Bell();
  WaitSeconds(5);
  CloseWindow(top, left, bottom, right, saved.data());
}

// WaitKey works with characters and drops keys that have none, so cursor keys are ignored without
// a bell.
void WaitEsc() {
  while (WaitKey() != 27) Bell();
}

namespace {

// The words of a text in lines of at most `width` characters; a word longer
// than a line is cut.
std::vector<std::string> WordLines(std::string_view text, size_t width) {
  // Fills each line greedily and reduces runs of blanks to one.
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    // The line in progress is closed first to keep the order. At width 66, a word of 150 gives two
    // full lines and leaves 18 characters to be placed normally.
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      lines.emplace_back(word.substr(0, width));
      line.clear();
      word.remove_prefix(width);
    }
    // Happens when only trailing blanks were left.
    if (word.empty()) continue;
    // The 1 is the joining blank: at width 66, a line of 60 takes a word of 5 but not one of 6.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The message window until a key; closed again unless it is the last page.
void MessageWindow(std::string_view title, std::string_view text, bool close) {
  constexpr int kLeft = 6, kRight = 75, kMaxLines = 16;
  constexpr size_t kWidth = kRight - kLeft - 3;
  std::vector<std::string> lines = WordLines(text, kWidth);
  // Text past 16 lines is not shown. At 16 the window spans rows 2 to 22; without the limit it
  // could outgrow the page.
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  const int n = static_cast<int>(lines.size());
  const int top = 12 - (n + 5) / 2, bottom = top + n + 4;
  // Needed even when the window stays open, because OpenWindow writes the saved cells in any case.
  std::vector<uint8_t> saved = CellBuffer(top, kLeft, bottom, kRight);
  OpenWindow(top, kLeft, bottom, kRight, saved.data(), Colour(role::WindowFrame));
  PrintCentred(top + 1, kLeft + 1, kRight - kLeft - 1, title, Colour(role::Text));
  for (int i = 0; i < n; ++i) PrintAt(top + 2 + i, kLeft + 2, lines[i], Colour(role::Text));
  PrintCentred(bottom - 1, kLeft + 1, kRight - kLeft - 1, CP("Нажмите любую клавишу..."),
               Colour(role::Value));
  Bell();
  WaitScanKey();
  if (close) CloseWindow(top, kLeft, bottom, kRight, saved.data());
}

}  // namespace

void ShowMessage(std::string_view title, std::string_view text) {
  MessageWindow(title, text, true);
}

void ShowLastMessage(std::string_view title, std::string_view text) {
  MessageWindow(title, text, false);
}

void ShowWorkingMessage(int col, int lastCol, std::string_view text) {
  const int background = Colour(role::Background);
  ClearScreen(background);
  DrawFrame(0, Colour(role::Frame), 11, 23, 13, 57);
  PrintAt(12, col, text, Colour(role::Text));
  // Adding 8 sets the top bit of the four-bit background, so colour 1 becomes 9.
  MODSCREEN(0, 12, col, 12, lastCol, background + 8);
  ShowPageNow();
}
