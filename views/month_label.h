// Month labels such as "ЯНВ 92".
#pragma once

#include <string>

// Prints at the cursor, in Text, the label of month monthCounter + offset.
void MonthLabel(int offset);
// The same label as text (CP866).
std::string MonthLabelText(int offset);
