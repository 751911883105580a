// Placeholder until the screen lands: shows nothing.
#include "views/graphs.h"

void ShowGraphsMenu() {}
void ShowGraph(int, int) {}
