/*
 * Feeds the input to the roster code as PLAYER.DAT, requires that a roster found usable opens
 * again as Fine with the same flags, then adds, removes, clears and loads players in it. One
 * roster object and the global game record are carried through these steps, so each starts from
 * what the last one left.
 */
#include "data/roster.h"

#include <cstring>

#include "data/game_record.h"
#include "data/record_file.h"
#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "sim/game.h"

namespace fuzz {

int Roster(const uint8_t* data, size_t size) {
  FreshRun();
  WriteFile("PLAYER.DAT", data, size);
  ::Roster roster;
  const RosterOpened opened = OpenRoster(roster);
  if (!opened.usable()) return 0;
  // What the menu will show is sound, and what is on disk now reads back the same.
  ::Roster again;
  Require(OpenRoster(again).state == RosterOpened::State::Fine, "a roster written reads back");
  for (int k = 1; k <= kRosterSlots; ++k) {
    Require(again.savedFlag[k] == roster.savedFlag[k], "the flags read back");
    GetPlayer(roster, CurrentGame().record, k);
    const PlayerRecord& p = CurrentGame().record.playerRecord;
    Require(std::memchr(p.name, '\0', sizeof p.name) != nullptr, "a name ends in its field");
    Require(p.savedFlag == ' ' || p.savedFlag == 'N' || p.savedFlag == 'Y', "a known flag");
    Require(roster.savedFlag[k] == p.savedFlag, "the slot table says what the file says");
  }
  // The menu's own changes on top of whatever the file held.
  std::memset(&CurrentGame().record.playerRecord, 0, sizeof CurrentGame().record.playerRecord);
  std::strcpy(CurrentGame().record.playerRecord.name, "FUZZ");
  const int added = AddPlayer(CurrentGame().record, roster);
  // Slots are numbered from 1, but the first byte gives 0 to 10, so 0 is tried as well. An empty
  // input has no first byte to read.
  if (size > 0) RemovePlayer(CurrentGame().record, roster, data[0] % 11);
  if (added != 0) ClearSavedGame(CurrentGame().record, roster, added);
  for (int k = 1; k <= kRosterSlots; ++k)
    if (roster.savedFlag[k] == 'Y') LoadSavedGame(CurrentGame().record, roster, k);
  RFILECloseAll();
  return 0;
}

}  // namespace fuzz
