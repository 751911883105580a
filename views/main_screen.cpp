// Placeholder until the screen lands: shows nothing.
#include "views/main_screen.h"

int ShowMainScreen(int, int, bool) { return 6; }
