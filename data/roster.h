// The roster file PLAYER.DAT (nine PlayerRecords, record number = slot 1..9)
// and the saved games "one.sav" .. "nine.sav" (one whole GameRecord each).
// Every get of a player reads into the playerRecord of the game record the
// roster was opened with, and every put writes from it.
#pragma once

#include <array>

#include "data/game_record.h"

constexpr int kRosterSlots = 9;

// The saved flag of each roster slot, kept in step with every put
// (index 1..9; ' ' free, 'N' no saved game, 'Y' saved game on disk).
struct Roster {
  std::array<char, kRosterSlots + 1> savedFlag{};

  int UsedCount() const;
  int LowestFree() const;  // 0 when all nine slots are used
  bool AnySaved() const;
};

// The save file of a slot, or nullptr outside 1..9.
const char* SaveFileName(int slot);

// Opens PLAYER.DAT as record-file slot 1 (creating it with nine free slots when
// missing; a file too short for all nine gets free records at its end) and
// fills the slot table. Slot 1 stays open for the roster menu.
void OpenRoster(GameRecord& g, Roster& roster);

// Reads / writes the roster record of a slot through the open record-file slot 1
// (g is the record the roster was opened with).
void GetPlayer(GameRecord& g, int slot);
void PutPlayer(int slot);

// Stores the name already typed into g.playerRecord as a new player at the
// lowest free slot: histories zeroed, flag "N". An empty name, one beginning with
// "!" or a full roster stores nothing. Returns the slot, or 0.
int AddPlayer(GameRecord& g, Roster& roster);

// Frees a slot and deletes its save file (a missing file is no error).
void RemovePlayer(GameRecord& g, Roster& roster, int slot);

// A new game for a slot: its save file is deleted and its flag becomes "N".
void ClearSavedGame(GameRecord& g, Roster& roster, int slot);

// Reads the saved game of a slot over g, deletes the save file and puts
// the record back with flag "N" (a saved game is resumed once); values out of
// range are repaired on the way (data/validate.h). A missing save file turns
// the flag to "N" and returns false. A save file that cannot be read whole or
// played is refused: g, the roster and the file are left as they were and
// false is returned; the roster menu then says so in an error window.
bool LoadSavedGame(GameRecord& g, Roster& roster, int slot);

// Saves g for g.playerIndex: the save file is replaced atomically and
// only then is the roster record (flag "Y") written, so the roster never says
// "Y" over a save file that is missing or half written. The saved record itself
// carries "Y" in its own roster copy. Returns false when the save file or the
// roster record could not be written (a full disk, a read-only folder): the
// roster record and g are as they were, and so is the old save file unless
// only the roster write failed (it then holds the complete new game, which the
// roster does not offer). The session tells the player and goes on.
bool SaveGame(GameRecord& g);

// End of a course: every history array moves one place down (the course in play
// becomes the most recent finished one, the oldest is dropped) and element 0 of
// each becomes 0.
void ShiftPlayerHistory(GameRecord& g);

// Writes g.playerRecord as roster record g.playerIndex, opening
// PLAYER.DAT as record-file slot 3 for the purpose. False when it failed.
bool PutRosterRecord(GameRecord& g);

// End of a course: the files a run writes in place (the roster and the seed
// file) and the folder's entries (a save file removed on loading) are made
// durable. False when the file system refused.
bool SyncCourseFiles();
