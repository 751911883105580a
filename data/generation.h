// New-game generation: turns the environment just read into a playable
// company and its market, month counter left at 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/game_record.h"
#include "data/record_file.h"
#include "data/rnd.h"

// Whether the random tables file holds all 28 tables whole. Without it (a
// missing, empty or short file) every series it gives would be 0: a course
// without demand, so the game and the tools refuse to start one.
bool TablesFileComplete(const std::string& tablesFile = "kvdata.rnd");

// Picks the economic series from "kvdata.rnd", lets them influence one another,
// calibrates them and the starting figures against the environment. dot is
// called as it goes (the new-game screen prints a row of dots).
void GenerateNewGame(GameRecord& g, RandomStream& random,
                     const std::string& tablesFile = "kvdata.rnd",
                     const std::function<void()>& dot = nullptr);

// Fills months 1..72 of series s from table 1..28 of the tables file open in
// slot 1 of `tables` (2-byte buffer `value`): records start, start + direction,
// ... of the table. A failed read keeps the last value read.
void CopyTableWindow(GameRecord& g, RecordFiles& tables, int s, int table, int direction, int start,
                     int16_t& value);

// The three steps on their own (GenerateNewGame runs them in this order).
void PickRandomSeries(GameRecord& g, RandomStream& random,
                      const std::string& tablesFile = "kvdata.rnd",
                      const std::function<void()>& dot = nullptr);
void ApplyInfluences(GameRecord& g, RandomStream& random,
                     const std::function<void()>& dot = nullptr);
void CalibrateStartingData(GameRecord& g);
