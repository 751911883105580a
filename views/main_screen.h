// The main status screen: the company's figures and the main menu.
#pragma once

// redraw: non-zero for a full redraw, 0 to refresh the figures only.
// displayCount: this display's number (1 shows the once-only notices).
// Returns the command code chosen (0..14) or 97 for a full redraw. Ends the
// course itself after its last month or on bankruptcy.
int ShowMainScreen(int redraw, int displayCount, bool urgentPending);

// Warning n (1, 2 the bank's credit warnings, 3 bankruptcy, 4 the course ends
// soon) in a pop-up window, until Esc.
void ShowWarning(int n);

// The code of the last command carried out (97 never stored). The main screen
// sets it to 0 when its menu starts and to 7 on Esc.
extern int g_lastCommand;
