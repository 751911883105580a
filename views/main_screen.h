// The main status screen: the company's figures and the main menu.
#pragma once

// redraw: non-zero for a full redraw, 0 to refresh the figures only.
// Returns the command code chosen (0..14) or 97 for a full redraw.
int ShowMainScreen(int redraw, int displayCount, bool urgentPending);
