// Graphs of the 39 monthly series.
#pragma once

void ShowGraphsMenu();
// One series, or two drawn together (second -1: one series).
void ShowGraph(int series, int second = -1);
