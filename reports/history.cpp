// Placeholder until the screen lands: shows nothing.
#include "reports/history.h"

void ShowPlayerHistory(bool) {}
