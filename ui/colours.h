// Colour roles and the set-up record that gives each role a monochrome and a
// colour value. The mode is chosen once at start-up and never changes.
#pragma once

#include <cstdint>

// The 72-byte record of setup.dat: 14 pairs (monochrome, colour) of int16,
// colourWanted, then 7 reserved words.
#pragma pack(push, 1)
struct SetupRecord {
  int16_t pairs[14][2];
  int16_t colourWanted;
  int16_t reserved[7];
};
#pragma pack(pop)
static_assert(sizeof(SetupRecord) == 72);

namespace role {
enum : int {
  Background,    // background: clearing screens, rows and areas
  Text,          // labels, titles, normal text, enabled menu items
  Value,         // numbers and values, prompts, markers
  Frame,         // frames and separators of full-screen panels
  WindowFrame,   // frames of pop-up windows
  Series1,       // bars of the first graph series
  Series2,       // bars of the second graph series
  MenuDisabled,  // menu items that cannot be chosen
  MenuBarBack,   // background of the highlight bar
  MenuBarText,   // text under the highlight bar
  HelpBack,      // background of row 25
  HelpText,      // help line texts
  FieldBack,     // background of text input fields
  FieldText,     // typed text of input fields
  kCount
};
}  // namespace role

// Process-wide display state.
extern SetupRecord g_setup;
extern int colourMode;        // 0 monochrome, 1 colour
extern uint8_t g_fillSeries1;  // graph bar fill characters (CP866 codes)
extern uint8_t g_fillSeries2;

// The value of a role in the current mode.
inline int Colour(int r) { return g_setup.pairs[r][colourMode]; }
