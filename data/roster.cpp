#include "data/roster.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "data/disk.h"
#include "data/game_record.h"
#include "data/rnd.h"
#include "data/validate.h"
#include "platform/files.h"

namespace {

constexpr const char* kSaveFiles[kRosterSlots] = {"one.sav",   "two.sav",   "three.sav",
                                                  "four.sav",  "five.sav",  "six.sav",
                                                  "seven.sav", "eight.sav", "nine.sav"};
// A roster file longer than this is not read at all: it is damage.
constexpr size_t kRosterReadLimit = 1 << 20;

bool ValidSlot(int slot) { return slot >= 1 && slot <= kRosterSlots; }

bool KnownFlag(char flag) { return flag == ' ' || flag == 'N' || flag == 'Y'; }

void ClearHistories(PlayerRecord& p) {
  for (int k = 0; k < 8; ++k) {
    p.cumRevenue[k] = p.cumProfit[k] = 0;
    p.startShare[k] = p.endShare[k] = 0;
    p.startReturn[k] = p.endReturn[k] = 0;
  }
}

void SetFlag(Roster& roster, int slot, char flag) {
  roster.players[slot].savedFlag = flag;
  roster.savedFlag[slot] = flag;
}

std::string Image(const Roster& roster) {
  std::string bytes(kRosterSize, '\0');
  for (int k = 1; k <= kRosterSlots; ++k)
    std::memcpy(bytes.data() + (k - 1) * kPlayerRecordSize, &roster.players[k], kPlayerRecordSize);
  return bytes;
}

bool Write(const Roster& roster) {
  const std::string bytes = Image(roster);
  return platform::ReplaceFile(kRosterFile, bytes.data(), bytes.size());
}

// A change of the roster is taken only once it is on disk.
bool Commit(Roster& roster, const Roster& next) {
  if (!Write(next)) return false;
  roster = next;
  return true;
}

// The save file of a slot read whole into `out` and checked as loading checks
// it; `ownSlot` tells whether the save names that slot itself.
bool ReadSave(int slot, GameRecord& out, bool& ownSlot) {
  std::string bytes;
  if (platform::ReadWholeFile(SaveFileName(slot), bytes, kGameRecordSize) !=
          platform::ReadOutcome::Read ||
      bytes.size() != static_cast<size_t>(kGameRecordSize))
    return false;
  std::memcpy(&out, bytes.data(), sizeof out);
  ownSlot = out.playerIndex == slot;
  return ValidateGame(out, slot).playable();
}

// The save's own copy of the roster record is the roster's player: the same
// name and the same finished courses. A course filed in the history after the
// save was written (its save given up) no longer matches.
bool SamePlayer(const PlayerRecord& own, const PlayerRecord& listed) {
  if (std::strncmp(own.name, listed.name, sizeof own.name) != 0 || own.savedFlag != 'Y')
    return false;
  const double* const a[] = {own.cumRevenue, own.cumProfit,   own.startShare,
                             own.endShare,   own.startReturn, own.endReturn};
  const double* const b[] = {listed.cumRevenue, listed.cumProfit,   listed.startShare,
                             listed.endShare,   listed.startReturn, listed.endReturn};
  for (int i = 0; i < 6; ++i)
    if (std::memcmp(a[i] + 1, b[i] + 1, 7 * sizeof(double)) != 0) return false;
  return true;
}

// Takes back saved games the roster does not offer; true when any came back.
bool RestoreSaves(Roster& roster, bool rebuilt, std::vector<int>& restored) {
  bool any = false;
  auto save = std::make_unique<GameRecord>();
  for (int k = 1; k <= kRosterSlots; ++k) {
    const char flag = roster.savedFlag[k];
    if (flag == 'Y' || (flag == ' ' && !rebuilt)) continue;
    bool ownSlot = false;
    if (!ReadSave(k, *save, ownSlot) || !ownSlot) continue;
    const PlayerRecord& own = save->playerRecord;
    if (flag == 'N' ? !SamePlayer(own, roster.players[k]) : own.name[0] == '\0') continue;
    if (flag == ' ') roster.players[k] = own;
    SetFlag(roster, k, 'Y');
    restored.push_back(k);
    any = true;
  }
  return any;
}

// Keeps the damaged file beside the roster under a name of its own: a second
// name for the same file where the disk allows it, else a copy of its bytes.
bool KeepDamagedCopy(const std::string& bytes, bool haveBytes, std::string& copy) {
  for (int n = 1; n < 100; ++n) {
    std::string name = kDamagedRosterCopy;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    if (::access(name.c_str(), F_OK) == 0 || errno != ENOENT) continue;
    if (::link(kRosterFile, name.c_str()) == 0 ||
        (haveBytes && platform::ReplaceFile(name, bytes.data(), bytes.size()))) {
      copy = name;
      return true;
    }
    return false;
  }
  return false;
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

bool IsRosterOrSaveFile(std::string_view name) {
  if (name == kRosterFile || name.starts_with(kDamagedRosterCopy)) return true;
  for (const char* save : kSaveFiles)
    if (name == save) return true;
  return false;
}

RosterOpened OpenRoster(Roster& roster) {
  using State = RosterOpened::State;
  RosterOpened result;
  roster = Roster{};
  for (int k = 1; k <= kRosterSlots; ++k) SetFlag(roster, k, ' ');

  std::string bytes;
  bool damaged = false;
  const platform::ReadOutcome read = platform::ReadWholeFile(kRosterFile, bytes, kRosterReadLimit);
  switch (read) {
    case platform::ReadOutcome::Read:
      damaged = bytes.size() != static_cast<size_t>(kRosterSize);
      break;
    case platform::ReadOutcome::Missing:
      result.state = State::Created;
      break;
    case platform::ReadOutcome::TooLarge:
      damaged = true;
      break;
    case platform::ReadOutcome::Link:
      result.state = State::Unreadable;
      result.why = RosterOpened::Why::Link;
      return result;
    case platform::ReadOutcome::NotAFile:
      result.state = State::Unreadable;
      result.why = RosterOpened::Why::Folder;
      return result;
    case platform::ReadOutcome::Failed:
      result.state = State::Unreadable;
      result.why = RosterOpened::Why::NoRight;
      return result;
  }

  // Every record the file holds; a slot it does not hold is free. A record
  // that makes no sense is damage: its slot is freed or its figures mended.
  for (int k = 1; k <= kRosterSlots; ++k) {
    if (bytes.size() < static_cast<size_t>(k) * kPlayerRecordSize) break;
    PlayerRecord& p = roster.players[k];
    std::memcpy(&p, bytes.data() + (k - 1) * kPlayerRecordSize, sizeof p);
    // A free slot keeps what a removed player left; only a player's record
    // has to make sense. Either way the record is made safe to use (an
    // unknown flag frees the slot).
    const bool known = KnownFlag(p.savedFlag), used = p.savedFlag == 'N' || p.savedFlag == 'Y';
    const bool sound = ValidatePlayer(p).verdict == Validation::Verdict::Fine;
    if (!known || (used && !sound)) damaged = true;
    roster.savedFlag[k] = p.savedFlag;
  }
  if (damaged) result.state = State::Repaired;

  if (!platform::MayReplace(kRosterFile)) {
    result.state = State::ReadOnly;
    return result;
  }
  const bool rebuilt = result.state != State::Fine;
  const bool changed = RestoreSaves(roster, rebuilt, result.restored) || rebuilt;
  if (!changed) return result;
  if (damaged && !KeepDamagedCopy(bytes, read == platform::ReadOutcome::Read, result.copy)) {
    result.state = State::Unwritable;
    return result;
  }
  if (!Write(roster)) result.state = State::Unwritable;
  return result;
}

void GetPlayer(const Roster& roster, GameRecord& g, int slot) {
  if (ValidSlot(slot)) g.playerRecord = roster.players[slot];
}

int AddPlayer(GameRecord& g, Roster& roster) {
  PlayerRecord& p = g.playerRecord;
  p.name[sizeof p.name - 1] = '\0';
  const int slot = roster.LowestFree();
  if (slot == 0 || p.name[0] == '\0' || p.name[0] == '!') return 0;
  ClearHistories(p);
  p.savedFlag = 'N';
  Roster next = roster;
  next.players[slot] = p;
  next.savedFlag[slot] = 'N';
  return Commit(roster, next) ? slot : kRosterNotWritten;
}

namespace {

// The slot's flag written, and only then its save file deleted.
bool GiveUpSave(GameRecord& g, Roster& roster, int slot, char flag) {
  if (!ValidSlot(slot)) return false;
  Roster next = roster;
  SetFlag(next, slot, flag);
  if (!Commit(roster, next)) return false;
  GetPlayer(roster, g, slot);
  DeleteFile(SaveFileName(slot));
  return true;
}

}  // namespace

bool RemovePlayer(GameRecord& g, Roster& roster, int slot) {
  return GiveUpSave(g, roster, slot, ' ');
}

bool ClearSavedGame(GameRecord& g, Roster& roster, int slot) {
  return GiveUpSave(g, roster, slot, 'N');
}

LoadResult LoadSavedGame(GameRecord& g, Roster& roster, int slot) {
  if (!ValidSlot(slot)) return LoadResult::Refused;
  GetPlayer(roster, g, slot);
  std::string bytes;
  const platform::ReadOutcome read =
      platform::ReadWholeFile(SaveFileName(slot), bytes, kGameRecordSize);
  if (read == platform::ReadOutcome::Missing) {
    // The save file went away behind the game's back: the flag follows.
    Roster next = roster;
    SetFlag(next, slot, 'N');
    Commit(roster, next);
    GetPlayer(roster, g, slot);
    return LoadResult::Missing;
  }
  // Read into a copy first: a damaged file must not reach the game, and the
  // roster keeps its entry so that nothing is lost by trying.
  if (read != platform::ReadOutcome::Read || bytes.size() != static_cast<size_t>(kGameRecordSize))
    return LoadResult::Refused;
  auto saved = std::make_unique<GameRecord>();
  std::memcpy(saved.get(), bytes.data(), sizeof *saved);
  if (!ValidateGame(*saved, slot).playable()) return LoadResult::Refused;
  const int16_t drive = g.dataDrive;
  std::memcpy(&g, saved.get(), sizeof g);
  g.dataDrive = drive;
  return LoadResult::Loaded;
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
  if (!ValidSlot(g.playerIndex)) return false;
  std::string bytes;
  if (platform::ReadWholeFile(kRosterFile, bytes, kRosterSize) != platform::ReadOutcome::Read ||
      bytes.size() != static_cast<size_t>(kRosterSize))
    return false;
  std::memcpy(bytes.data() + (g.playerIndex - 1) * kPlayerRecordSize, &g.playerRecord,
              kPlayerRecordSize);
  return platform::ReplaceFile(kRosterFile, bytes.data(), bytes.size());
}

bool FileFinishedCourse(GameRecord& g) {
  const char before = g.playerRecord.savedFlag;
  g.playerRecord.savedFlag = 'N';
  if (!PutRosterRecord(g)) {
    g.playerRecord.savedFlag = before;
    return false;
  }
  DeleteFile(SaveFileName(g.playerIndex));
  return true;
}

bool SyncCourseFiles() { return platform::SyncFiles({kRosterFile, kSeedFileName}); }
