// Graphs of the 39 monthly series.
#pragma once

#include <string>

void ShowGraphsMenu();
// One series, or two drawn together (second -1: one series).
void ShowGraph(int series, int second = -1);

// How a series is laid on the chart: the base stands on row 10, one row is
// one step, and the nine axis levels run from row 2 down to row 18.
struct GraphScale {
  double step = 1;
  double base = 0;
  double levels[9] = {};  // from the top, two steps apart
};

// The scales of the series shown (second -1: one series). Two series with the
// same unit and picture share one scale when theirs are far apart or when they
// belong together (demand and sales, price and the competitors' price, ...).
void ComputeGraphScales(int first, int second, GraphScale scales[2]);
// The screen name of a series (material prices carry the material's name).
std::string SeriesName(int series);
