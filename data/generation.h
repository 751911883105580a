// New-game generation: turns the environment just read into a playable
// company and its market, month counter left at 0.
#pragma once

// Picks the economic series from "kvdata.rnd", lets them influence one another,
// calibrates them and the starting figures against the environment. Prints a
// row of dots from row 12, column 44 as it goes.
void GenerateNewGame();

// The three steps on their own (GenerateNewGame runs them in this order).
void PickRandomSeries();
void ApplyInfluences();
void CalibrateStartingData();
