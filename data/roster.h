// The roster file PLAYER.DAT (nine PlayerRecords, record number = slot 1..9)
// and the saved games "one.sav" .. "nine.sav" (one whole GameRecord each).
// Every get of a player reads into g_game.playerRecord and every put writes from it.
#pragma once

#include <array>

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
void OpenRoster(Roster& roster);

// Reads / writes the roster record of a slot through the open record-file slot 1.
void GetPlayer(int slot);
void PutPlayer(int slot);

// Stores the name already typed into g_game.playerRecord as a new player at the
// lowest free slot: histories zeroed, flag "N". An empty name, one beginning with
// "!" or a full roster stores nothing. Returns the slot, or 0.
int AddPlayer(Roster& roster);

// Frees a slot and deletes its save file (a missing file is no error).
void RemovePlayer(Roster& roster, int slot);

// A new game for a slot: its save file is deleted and its flag becomes "N".
void ClearSavedGame(Roster& roster, int slot);

// Reads the saved game of a slot over g_game, deletes the save file and puts
// the record back with flag "N" (a saved game is resumed once); values out of
// range are repaired on the way (data/validate.h). A missing save file turns
// the flag to "N" and returns false. A save file that cannot be read whole or
// played is refused: g_game, the roster and the file are left as they were and
// false is returned; the roster menu then says so in an error window.
bool LoadSavedGame(Roster& roster, int slot);

// Saves g_game for g_game.playerIndex: the save file is replaced atomically and
// only then is the roster record (flag "Y") written, so the roster never says
// "Y" over a save file that is missing or half written. The saved record itself
// carries "Y" in its own roster copy. Returns false when the save file or the
// roster record could not be written (a full disk, a read-only folder): the
// roster record and g_game are as they were, and so is the old save file unless
// only the roster write failed (it then holds the complete new game, which the
// roster does not offer). The session tells the player and goes on.
bool SaveGame();

// End of a course: every history array moves one place down (the course in play
// becomes the most recent finished one, the oldest is dropped) and element 0 of
// each becomes 0.
void ShiftPlayerHistory();

// Writes g_game.playerRecord as roster record g_game.playerIndex, opening
// PLAYER.DAT as record-file slot 3 for the purpose. False when it failed.
bool PutRosterRecord();
