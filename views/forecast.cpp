// Placeholder until the screen lands: shows nothing.
#include "views/forecast.h"

void ShowDemandForecast() {}
