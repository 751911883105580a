// Prints one laid-out page of a memo or description body.
#pragma once

#include "views/page_layout.h"

// The page's lines at column 11 in `valueColour` (justified ones spread to the
// full width) and, when another page follows and there is room for it, the
// sequel mark in `textColour` on the geometry's last row.
void PrintLaidOutPage(const LaidOutPage& page, const PageGeometry& geometry, bool sequel,
                      int valueColour, int textColour);
