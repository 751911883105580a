// A small company with steady economic series, built without environment files,
// for the tests of the monthly simulation.
#pragma once

#include "data/game_record.h"

// Resets the current game to the test company at month 1 and seeds its random
// stream with `seed`.
void MakeTestCompany(int seed = 4711);

// The test company with month m just counted (monthCounter m + 1) and no memo
// queued, as the steps of that month find it.
void MakeTestCompanyAt(int m);

// True when memo `code` is in the current game's queue.
bool Queued(int code);

// Every element 1..72 of series s set to v.
void FillSeries(int s, int16_t v);
