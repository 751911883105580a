/*
 * Asks for input at the cursor: a single key, a whole number or a line of text. The two field
 * functions print the prompt, colour the field, flush the keys and then handle one key at a time
 * until Enter or Esc. What was typed is kept apart from the screen, and both are changed together
 * so that they agree. A refused key rings the bell and changes nothing.
 */
#include "ui/fields.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kDel = 127;

// Colours the length cells from the cursor as an input field and leaves the
// cursor on the first of them. A background of -1 keeps the cells' colours.
void ColourField(int length, int fieldText, int fieldBack) {
  if (fieldBack == -1 || length <= 0) return;
  const int row = CursorRow(), col = CursorCol();
  // Last column of the field, cut at the screen edge: five cells from column 10 end at 14.
  const int right = std::min(col + length - 1, platform::kCols);
  MODSCREEN(0, row, col, row, right, fieldBack);
  MODSCREEN(1, row, col, row, right, fieldText);
  SetCursor(row, col);
}

// Takes the last typed character off the screen.
void EraseBack(int fieldText) {
  SetCursor(CursorRow(), CursorCol() - 1);
  PutChar(' ', fieldText);
  SetCursor(CursorRow(), CursorCol() - 1);
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// Flushes before printing, so that keys pressed earlier do not answer the question.
uint8_t AskKey(std::string_view text, int fg) {
  FlushKeys();
  PrintHere(text, fg);
  return WaitKey();
}

NumberEntry NumberField(std::string_view prompt, int length, int promptColour, int fieldText,
                        int fieldBack) {
  length = std::max(length, 0);
  PrintHere(prompt, promptColour);
  PrintHere("? ", promptColour);
  ColourField(length, fieldText, fieldBack);
  FlushKeys();
  std::string digits;
  for (;;) {
    uint8_t key = WaitKey();
    if (key == kEnter) break;
    if (key == kEsc) return {NumberEntry::Kind::Cancelled};
    // Terminals may send 127 for the Backspace key.
    if (key == kDel) key = kBackspace;
    if (key == kBackspace) {
      if (digits.empty()) {
        Bell();
      } else {
        digits.pop_back();
        EraseBack(fieldText);
      }
    } else if (!IsDigit(key) || static_cast<int>(digits.size()) >= length) {
      Bell();
    } else {
      digits.push_back(static_cast<char>(key));
      PutChar(key, fieldText);
    }
  }
  if (digits.empty()) return {NumberEntry::Kind::Empty};
  double value = 0;
  // Builds the number digit by digit: "407" goes 4, 40, 407.
  for (char d : digits) value = value * 10 + (d - '0');
  return {NumberEntry::Kind::Number, value};
}

// Returns buffer, ended by a zero byte. Esc gives an empty string, just as Enter does with nothing
// typed, so the caller cannot tell them apart.
char* TextField(std::string_view prompt, int length, char* buffer, int mode, int promptColour,
                int fieldText, int fieldBack) {
  length = std::max(length, 0);
  PrintHere(prompt, promptColour);
  if (!prompt.empty()) PrintHere("? ", promptColour);
  ColourField(length, fieldText, fieldBack);
  FlushKeys();
  int typed = 0;
  for (;;) {
    uint8_t key = WaitKeyRaw();
    if (key == kEnter) break;
    if (key == kEsc) {
      typed = 0;
      break;
    }
    // Folded before the checks below, so the upper-case letter is both stored and shown.
    if (mode == 2 && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    if (key == kDel) key = kBackspace;
    if (mode == 1 && key != kBackspace && !IsDigit(key) && key != '.' && key != '-') {
      Bell();
    } else if (key == kBackspace) {
      if (typed == 0) {
        Bell();
      } else {
        --typed;
        EraseBack(fieldText);
      }
    } else if (typed >= length || key == kTab || key < ' ') {
      // Control characters have no place in a line of text.
      Bell();
    } else {
      buffer[typed++] = static_cast<char>(key);
      PutChar(key, fieldText);
    }
  }
  buffer[typed] = '\0';
  return buffer;
}
