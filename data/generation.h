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

// The random tables file held in memory, for tools that make many games from
// it: its bytes, read as the record file of 2-byte values the generation reads.
struct RandomTables {
  std::string bytes;
  // Record r (from 1) into value as a record-file get would: false, the value
  // kept and "get bad record num" diagnosed beyond the end; the last record
  // of an odd-sized file fills the low byte alone.
  bool Get(int32_t record, int16_t& value) const;
};

// Reads the whole tables file in one go; false when it cannot be read.
bool LoadRandomTables(const std::string& path, RandomTables& tables);

// Picks the economic series from "kvdata.rnd", lets them influence one another,
// calibrates them and the starting figures against the environment. dot is
// called as it goes (the new-game screen prints a row of dots).
void GenerateNewGame(GameRecord& g, RandomStream& random,
                     const std::string& tablesFile = "kvdata.rnd",
                     const std::function<void()>& dot = nullptr);

// The same from tables in memory: the same draws, the same game.
void GenerateNewGame(GameRecord& g, RandomStream& random, const RandomTables& tables,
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
void PickRandomSeries(GameRecord& g, RandomStream& random, const RandomTables& tables,
                      const std::function<void()>& dot = nullptr);
void ApplyInfluences(GameRecord& g, RandomStream& random,
                     const std::function<void()>& dot = nullptr);
void CalibrateStartingData(GameRecord& g);
