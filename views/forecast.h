// The twelve-month demand forecast.
#pragma once

void ShowDemandForecast();
