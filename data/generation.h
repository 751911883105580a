// New-game generation: turns the environment just read into a playable
// company and its market, month counter left at 0.
#pragma once

#include <cstdint>
#include <functional>

// Picks the economic series from "kvdata.rnd", lets them influence one another,
// calibrates them and the starting figures against the environment. dot is
// called as it goes (the new-game screen prints a row of dots).
void GenerateNewGame(const std::function<void()>& dot = nullptr);

// Fills months 1..72 of series s from table 1..28 of the open "kvdata.rnd"
// (record-file slot 1, 2-byte buffer `value`): records start, start + direction,
// ... of the table. A failed read keeps the last value read.
void CopyTableWindow(int s, int table, int direction, int start, int16_t& value);

// The three steps on their own (GenerateNewGame runs them in this order).
void PickRandomSeries();
void ApplyInfluences();
void CalibrateStartingData();
