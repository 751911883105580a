// The menu engine: the caller prints the item texts, the engine moves the
// highlight bar over the items and reports the choice.
#pragma once

#include <cstdint>

struct MenuItem {
  int16_t row;      // screen row; a row of 0 ends the table
  int16_t col;      // column where the bar starts (the text starts one to the right)
  int16_t enabled;  // 0: shown in the disabled colour and skipped
};

// The engine. Modes: 0 normal, 1 step (returns after every move), 2 main ('!'
// returns 97). Results: index on Enter; 100 + index on Esc; 97 for '!' in mode
// 2; -(index + 1) after a move in mode 1. Screens use ChooseFromMenu.
int16_t RunMenu(int width, const MenuItem* items, int start, int mode, int textColour,
                int disabledColour, int barText, int barBack);

enum class MenuMode { Normal = 0, Step = 1, Main = 2 };

// What a menu came to.
struct MenuResult {
  enum class Kind {
    Chosen,     // Enter on item
    Cancelled,  // Esc with the bar on item
    Moved,      // step mode: the bar moved to item
    Redraw,     // main mode: '!' asked for the screen to be drawn again (item -1)
  };
  Kind kind = Kind::Cancelled;
  int item = 0;
  bool chosen() const { return kind == Kind::Chosen; }
  bool cancelled() const { return kind == Kind::Cancelled; }
};

// The engine's code as a result.
MenuResult DecodeMenuResult(int code, MenuMode mode);

// A menu with its items in textColour and the bar and disabled items in the
// colours of their roles.
MenuResult ChooseFromMenu(int width, const MenuItem* items, int start, int textColour,
                          MenuMode mode = MenuMode::Normal);
