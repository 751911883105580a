// The roster file PLAYER.DAT (nine PlayerRecords, record number = slot 1..9)
// and the saved games "one.sav" .. "nine.sav" (one whole GameRecord each).
//
// The roster is read whole when the menu starts and kept in memory; every
// change is written as a whole new file that replaces the old one atomically,
// and the change is taken into memory only once it is on disk. A save file is
// removed only after the roster record that gives it up has been written.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_record.h"

constexpr int kRosterSlots = 9;
constexpr char kRosterFile[] = "PLAYER.DAT";
constexpr int kRosterSize = kRosterSlots * kPlayerRecordSize;
// A damaged roster is kept under this name (or NAME-2, NAME-3 ...) before a
// new one is written.
constexpr char kDamagedRosterCopy[] = "PLAYER.DAT.damaged";

// The roster as it is on disk: the records of slots 1..9 (free slots keep the
// bytes of the player who was removed) and the saved flag of each
// (' ' free, 'N' no saved game, 'Y' a saved game on disk).
struct Roster {
  std::array<char, kRosterSlots + 1> savedFlag{};
  std::array<PlayerRecord, kRosterSlots + 1> players{};

  int UsedCount() const;
  int LowestFree() const;  // 0 when all nine slots are used
  bool AnySaved() const;
};

// What opening the roster came to.
struct RosterOpened {
  enum class State {
    Fine,        // read whole and sound
    Created,     // there was none: a roster of nine free slots was written
    Repaired,    // damaged (wrong size, records that make no sense): the file was
                 // kept as `copy`, the players that could be read and the players
                 // of valid saved games were kept, and the roster written anew
    Unreadable,  // it cannot be opened or read whole (`why` says why)
    ReadOnly,    // it cannot be written: the file or its folder is write-protected
    Unwritable,  // missing or damaged, and its replacement (or the copy of the
                 // damaged file) could not be written
  };
  enum class Why { None, NoRight, Folder, Link };
  State state = State::Fine;
  Why why = Why::None;
  std::string copy;           // Repaired: the name of the copy beside PLAYER.DAT
  std::vector<int> restored;  // slots whose complete saved game is offered again

  // The menu may go on with the roster (it says what it found first).
  bool usable() const {
    return state == State::Fine || state == State::Created || state == State::Repaired;
  }
};

// The save file of a slot, or nullptr outside 1..9.
const char* SaveFileName(int slot);
// Whether the game writes a file of this name here: the roster, its damaged
// copies and the saves.
bool IsRosterOrSaveFile(std::string_view name);

// Reads PLAYER.DAT whole into `roster`. A roster that is missing or damaged
// is written anew (see RosterOpened); nothing is ever guessed: a file that
// cannot be read or written is reported and left as it is. Complete saved
// games that the roster does not offer are offered again when the save's own
// copy of the roster record names the slot's player with the same finished
// courses (a save written just before the program was ended); a damaged or
// missing roster also takes back, from the saves, the players of free slots.
RosterOpened OpenRoster(Roster& roster);

// The roster record of a slot into g.playerRecord.
void GetPlayer(const Roster& roster, GameRecord& g, int slot);

// AddPlayer's result when the roster could not be written.
constexpr int kRosterNotWritten = -1;

// Stores the name already typed into g.playerRecord as a new player at the
// lowest free slot: histories zeroed, flag "N". Returns the slot; 0 when an
// empty name, one beginning with "!" or a full roster stores nothing;
// kRosterNotWritten when the roster could not be written (nothing changed).
int AddPlayer(GameRecord& g, Roster& roster);

// Frees a slot and then deletes its save file (a missing file is no error).
// False when the roster could not be written: nothing changed.
bool RemovePlayer(GameRecord& g, Roster& roster, int slot);

// A new game for a slot: its flag becomes "N" and then its save file is
// deleted. False when the roster could not be written: nothing changed.
bool ClearSavedGame(GameRecord& g, Roster& roster, int slot);

enum class LoadResult { Loaded, Missing, Refused };

// Reads the saved game of a slot over g (dataDrive keeps its value); values
// out of range are repaired on the way (data/validate.h). The save file and
// the roster stay as they are: the game in play is written over the save
// again as it goes. A missing save file turns the flag to "N" (Missing). A
// save file that cannot be read whole or played (Refused) leaves g, the roster
// and the file as they were; the roster menu then says so in an error window.
LoadResult LoadSavedGame(GameRecord& g, Roster& roster, int slot);

// Saves g for g.playerIndex: the save file is replaced atomically and only
// then is the roster record (flag "Y") written, so the roster never says "Y"
// over a save file that is missing or half written. The saved record itself
// carries "Y" in its own roster copy. Returns false when the save file or the
// roster record could not be written (a full disk, a read-only folder): the
// roster record and g are as they were, and so is the old save file unless
// only the roster write failed (it then holds the complete new game, which the
// next start offers again).
bool SaveGame(GameRecord& g);

// End of a course: every history array moves one place down (the course in play
// becomes the most recent finished one, the oldest is dropped) and element 0 of
// each becomes 0.
void ShiftPlayerHistory(GameRecord& g);

// Writes g.playerRecord as roster record g.playerIndex into PLAYER.DAT as it
// is on disk now. False when it failed, or when PLAYER.DAT cannot be read
// whole (it is then left as it is).
bool PutRosterRecord(GameRecord& g);

// A course over or given up: the roster record (history already shifted) is
// written with flag "N", and only then is the save file removed. False when
// the roster could not be written: the save file is kept.
bool FileFinishedCourse(GameRecord& g);

// End of a course: the files a run writes in place (the roster and the seed
// file) and the folder's entries (a save file removed on loading) are made
// durable. False when the file system refused.
bool SyncCourseFiles();
