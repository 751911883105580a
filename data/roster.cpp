#include "data/roster.h"

#include <cstring>

#include "data/disk.h"
#include "data/game_record.h"
#include "platform/files.h"
#include "ui/files.h"

namespace {

constexpr const char* kRosterFile = "PLAYER.DAT";
constexpr const char* kSaveFiles[kRosterSlots] = {"one.sav",   "two.sav",   "three.sav",
                                                  "four.sav",  "five.sav",  "six.sav",
                                                  "seven.sav", "eight.sav", "nine.sav"};

bool ValidSlot(int slot) { return slot >= 1 && slot <= kRosterSlots; }

// A record read from disk is made safe to show: the name always ends inside
// its field and an unknown flag counts as a free slot.
void SanitisePlayer(PlayerRecord& p) {
  p.name[sizeof p.name - 1] = '\0';
  if (p.savedFlag != 'N' && p.savedFlag != 'Y') p.savedFlag = ' ';
}

void ClearHistories(PlayerRecord& p) {
  for (int k = 0; k < 8; ++k) {
    p.cumRevenue[k] = p.cumProfit[k] = 0;
    p.startShare[k] = p.endShare[k] = 0;
    p.startReturn[k] = p.endReturn[k] = 0;
  }
}

void SetFlag(Roster& roster, int slot, char flag) {
  g_game.playerRecord.savedFlag = flag;
  roster.savedFlag[slot] = flag;
}

// A saved game that can be played: the whole record, with its month indices
// inside the 72 months of a course.
bool PlayableSave(const GameRecord& r) {
  auto month = [](int m) { return m >= 1 && m <= 72; };
  return month(r.monthCounter) && month(r.endMonth) && r.startMonth >= 0 && r.startMonth <= 72;
}

}  // namespace

int Roster::UsedCount() const {
  int n = 0;
  for (int k = 1; k <= kRosterSlots; ++k) n += savedFlag[k] != ' ';
  return n;
}

int Roster::LowestFree() const {
  for (int k = 1; k <= kRosterSlots; ++k)
    if (savedFlag[k] == ' ') return k;
  return 0;
}

bool Roster::AnySaved() const {
  for (int k = 1; k <= kRosterSlots; ++k)
    if (savedFlag[k] == 'Y') return true;
  return false;
}

const char* SaveFileName(int slot) { return ValidSlot(slot) ? kSaveFiles[slot - 1] : nullptr; }

void OpenRoster(Roster& roster) {
  const bool exists = FileExists(kRosterFile);
  RFILE('o', 1, &g_game.playerRecord, kPlayerRecordSize, kRosterFile);
  for (int k = 1; k <= kRosterSlots; ++k) {
    if (!exists || RFILELength(1) < int32_t(k) * kPlayerRecordSize) {
      // A slot the file does not hold (yet) becomes a free record.
      std::memset(&g_game.playerRecord, 0, sizeof g_game.playerRecord);
      g_game.playerRecord.savedFlag = ' ';
      RFILE('p', 1, k);
    } else {
      GetPlayer(k);
    }
    roster.savedFlag[k] = g_game.playerRecord.savedFlag;
  }
}

void GetPlayer(int slot) {
  RFILE('g', 1, slot);
  SanitisePlayer(g_game.playerRecord);
}

void PutPlayer(int slot) { RFILE('p', 1, slot); }

int AddPlayer(Roster& roster) {
  PlayerRecord& p = g_game.playerRecord;
  p.name[sizeof p.name - 1] = '\0';
  const int slot = roster.LowestFree();
  if (slot == 0 || p.name[0] == '\0' || p.name[0] == '!') return 0;
  ClearHistories(p);
  SetFlag(roster, slot, 'N');
  PutPlayer(slot);
  return slot;
}

void RemovePlayer(Roster& roster, int slot) {
  if (!ValidSlot(slot)) return;
  GetPlayer(slot);
  SetFlag(roster, slot, ' ');
  DeleteFile(SaveFileName(slot));
  PutPlayer(slot);
}

void ClearSavedGame(Roster& roster, int slot) {
  if (!ValidSlot(slot)) return;
  DeleteFile(SaveFileName(slot));
  SetFlag(roster, slot, 'N');
  PutPlayer(slot);
}

bool LoadSavedGame(Roster& roster, int slot) {
  if (!ValidSlot(slot)) return false;
  GetPlayer(slot);
  const char* name = SaveFileName(slot);
  bool loaded = false;
  if (FileExists(name)) {
    // Read into a copy first: a damaged file must not reach the game.
    static GameRecord saved;
    std::memset(&saved, 0, sizeof saved);
    RFILE('o', 2, &saved, kGameRecordSize, name);
    loaded = RFILELength(2) == kGameRecordSize && RFILE('g', 2, 1) == 0 && PlayableSave(saved);
    RFILE('c', 2);
    if (loaded) {
      const int16_t drive = g_game.dataDrive;
      std::memcpy(&g_game, &saved, sizeof g_game);
      g_game.dataDrive = drive;
      g_game.playerIndex = static_cast<int16_t>(slot);
      SanitisePlayer(g_game.playerRecord);
      DeleteFile(name);
    }
  }
  SetFlag(roster, slot, 'N');
  PutPlayer(slot);
  return loaded;
}

bool SaveGame() {
  const char* name = SaveFileName(g_game.playerIndex);
  if (name == nullptr) return false;
  const char before = g_game.playerRecord.savedFlag;
  g_game.playerRecord.savedFlag = 'Y';
  if (!platform::ReplaceFile(name, &g_game, kGameRecordSize)) {
    g_game.playerRecord.savedFlag = before;
    return false;
  }
  PutRosterRecord();
  return true;
}

void ShiftPlayerHistory() {
  PlayerRecord& p = g_game.playerRecord;
  for (int k = 7; k >= 1; --k) {
    p.cumRevenue[k] = p.cumRevenue[k - 1];
    p.cumProfit[k] = p.cumProfit[k - 1];
    p.startShare[k] = p.startShare[k - 1];
    p.endShare[k] = p.endShare[k - 1];
    p.startReturn[k] = p.startReturn[k - 1];
    p.endReturn[k] = p.endReturn[k - 1];
  }
  p.cumRevenue[0] = p.cumProfit[0] = p.startShare[0] = 0;
  p.endShare[0] = p.startReturn[0] = p.endReturn[0] = 0;
}

void PutRosterRecord() {
  RFILE('o', 3, &g_game.playerRecord, kPlayerRecordSize, kRosterFile);
  RFILE('p', 3, g_game.playerIndex);
  RFILE('c', 3);
}
