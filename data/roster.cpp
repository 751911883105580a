#include "data/roster.h"

#include <cstring>
#include <memory>

#include "data/disk.h"
#include "data/game_record.h"
#include "data/record_file.h"
#include "data/rnd.h"
#include "data/validate.h"
#include "platform/files.h"

namespace {

constexpr const char* kRosterFile = "PLAYER.DAT";
constexpr const char* kSaveFiles[kRosterSlots] = {"one.sav",   "two.sav",   "three.sav",
                                                  "four.sav",  "five.sav",  "six.sav",
                                                  "seven.sav", "eight.sav", "nine.sav"};

bool ValidSlot(int slot) { return slot >= 1 && slot <= kRosterSlots; }

// A record read from disk is made safe to show: the name always ends inside
// its field and an unknown flag counts as a free slot.
void SanitisePlayer(PlayerRecord& p) { ValidatePlayer(p); }

void ClearHistories(PlayerRecord& p) {
  for (int k = 0; k < 8; ++k) {
    p.cumRevenue[k] = p.cumProfit[k] = 0;
    p.startShare[k] = p.endShare[k] = 0;
    p.startReturn[k] = p.endReturn[k] = 0;
  }
}

void SetFlag(GameRecord& g, Roster& roster, int slot, char flag) {
  g.playerRecord.savedFlag = flag;
  roster.savedFlag[slot] = flag;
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

void OpenRoster(GameRecord& g, Roster& roster) {
  const bool exists = FileExists(kRosterFile);
  RFILE('o', 1, &g.playerRecord, kPlayerRecordSize, kRosterFile);
  for (int k = 1; k <= kRosterSlots; ++k) {
    if (!exists || RFILELength(1) < int32_t(k) * kPlayerRecordSize) {
      // A slot the file does not hold (yet) becomes a free record.
      std::memset(&g.playerRecord, 0, sizeof g.playerRecord);
      g.playerRecord.savedFlag = ' ';
      RFILE('p', 1, k);
    } else {
      GetPlayer(g, k);
    }
    roster.savedFlag[k] = g.playerRecord.savedFlag;
  }
}

void GetPlayer(GameRecord& g, int slot) {
  RFILE('g', 1, slot);
  SanitisePlayer(g.playerRecord);
}

void PutPlayer(int slot) { RFILE('p', 1, slot); }

int AddPlayer(GameRecord& g, Roster& roster) {
  PlayerRecord& p = g.playerRecord;
  p.name[sizeof p.name - 1] = '\0';
  const int slot = roster.LowestFree();
  if (slot == 0 || p.name[0] == '\0' || p.name[0] == '!') return 0;
  ClearHistories(p);
  SetFlag(g, roster, slot, 'N');
  PutPlayer(slot);
  return slot;
}

void RemovePlayer(GameRecord& g, Roster& roster, int slot) {
  if (!ValidSlot(slot)) return;
  GetPlayer(g, slot);
  SetFlag(g, roster, slot, ' ');
  DeleteFile(SaveFileName(slot));
  PutPlayer(slot);
}

void ClearSavedGame(GameRecord& g, Roster& roster, int slot) {
  if (!ValidSlot(slot)) return;
  DeleteFile(SaveFileName(slot));
  SetFlag(g, roster, slot, 'N');
  PutPlayer(slot);
}

bool LoadSavedGame(GameRecord& g, Roster& roster, int slot) {
  if (!ValidSlot(slot)) return false;
  GetPlayer(g, slot);
  const char* name = SaveFileName(slot);
  if (!FileExists(name)) {
    SetFlag(g, roster, slot, 'N');
    PutPlayer(slot);
    return false;
  }
  // Read into a copy first: a damaged file must not reach the game, and the
  // roster keeps its entry so that nothing is lost by trying.
  auto saved = std::make_unique<GameRecord>();
  const bool opened = RFILE('o', 2, saved.get(), kGameRecordSize, name) == 0;
  const bool read = opened && RFILELength(2) == kGameRecordSize && RFILE('g', 2, 1) == 0;
  if (opened) RFILE('c', 2);
  if (!read) return false;
  if (!ValidateGame(*saved, slot).playable()) return false;
  const int16_t drive = g.dataDrive;
  std::memcpy(&g, saved.get(), sizeof g);
  g.dataDrive = drive;
  DeleteFile(name);
  SetFlag(g, roster, slot, 'N');
  PutPlayer(slot);
  return true;
}

bool SaveGame(GameRecord& g) {
  const char* name = SaveFileName(g.playerIndex);
  if (name == nullptr) return false;
  const char before = g.playerRecord.savedFlag;
  g.playerRecord.savedFlag = 'Y';
  // The roster entry is written only over a complete save file.
  if (!platform::ReplaceFile(name, &g, kGameRecordSize) || !PutRosterRecord(g)) {
    g.playerRecord.savedFlag = before;
    return false;
  }
  return true;
}

void ShiftPlayerHistory(GameRecord& g) {
  PlayerRecord& p = g.playerRecord;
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

bool PutRosterRecord(GameRecord& g) {
  if (RFILE('o', 3, &g.playerRecord, kPlayerRecordSize, kRosterFile) != 0) return false;
  const bool put = RFILE('p', 3, g.playerIndex) == 0;
  return RFILE('c', 3) == 0 && put;
}

bool SyncCourseFiles() { return platform::SyncFiles({kRosterFile, kSeedFileName}); }
