/*
 * Defines the shared display state: zeroed set-up record, monochrome mode, fill characters.
 */
#include "ui/colours.h"

SetupRecord g_setup{};
int colourMode = 0;
uint8_t g_fillSeries1 = 178;  // ▓
uint8_t g_fillSeries2 = 176;  // ░
