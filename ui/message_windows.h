// The three small dialogs used throughout the game.
#pragma once

#include <string_view>

// "Вы согласны ( Да  или  Нет )?" at (row, col); true iff "Да" was chosen.
bool AskYesNo(int row, int col);
// A framed error window for up to 5 seconds (a key ends it early).
void ShowError(std::string_view text);
// Returns when Esc is pressed; other keys ring the bell.
void WaitEsc();
// A framed window in the middle of the screen with a title ("*** ... ***")
// and a longer text (CP866) laid out in lines of whole words, until a key is
// pressed.
void ShowMessage(std::string_view title, std::string_view text);
// The same, left on the screen: the last page before the program ends, which
// the terminal keeps after it.
void ShowLastMessage(std::string_view title, std::string_view text);
// The message of slow work (CP866) on a cleared screen: a double frame over
// rows 11 to 13, the text on row 12 from col with its background lit up to
// lastCol; shown at once, as the work comes before the next wait for a key.
void ShowWorkingMessage(int col, int lastCol, std::string_view text);
