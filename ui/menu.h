// The menu engine: the caller prints the item texts, the engine moves the
// highlight bar over the items and reports the choice.
#pragma once

#include <cstdint>

struct MenuItem {
  int16_t row;      // screen row; a row of 0 ends the table
  int16_t col;      // column where the bar starts (the text starts one to the right)
  int16_t enabled;  // 0: shown in the disabled colour and skipped
};

// Modes: 0 normal, 1 step (returns after every move), 2 main ('!' returns 97).
// Results: index on Enter; 100 + index on Esc; 97 for '!' in mode 2;
// -(index + 1) after a move in mode 1.
int16_t RunMenu(int width, const MenuItem* items, int start, int mode, int textColour,
                int disabledColour, int barText, int barBack);
