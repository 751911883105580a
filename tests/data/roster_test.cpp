/*
 * Checks the nine-slot roster file and the saved games beside it, through opening, adding,
 * removing, saving, loading and filing, in good order and with damaged files or failing system
 * calls. Three states have to agree: the fixture's roster in memory, the game in CurrentGame(),
 * and the files in the scratch folder. Files are made from RosterBytes and SavedGame, or by Open,
 * Add, FillGame and SaveGame in that order, since FillGame takes the player from the roster. Fault
 * tests replace entries of platform::Files() around a single operation and restore them before
 * comparing the disk.
 */
#include "data/roster.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/validate.h"
#include "platform/files.h"
#include "sim/game.h"
#include "tests/data/data_fixture.h"

namespace fs = std::filesystem;

namespace {

// A player for RosterBytes. Slots count from 1; the flag is 'Y' with a saved game on offer and 'N'
// without.
struct Listed {
  int slot;
  const char* name;
  char flag;
};

// A roster file of the players given, the other slots free.
std::string RosterBytes(const std::vector<Listed>& players) {
  // A record starts with 24 bytes for the name and its closing zero, then the flag at offset 24. A
  // space there marks a free slot.
  std::string bytes(kRosterSize, '\0');
  for (int k = 0; k < kRosterSlots; ++k) bytes[k * kPlayerRecordSize + 24] = ' ';
  for (const Listed& p : players) {
    // Slot 3 starts two records in. The name must fit 23 bytes, or strcpy would run into the flag.
    char* record = bytes.data() + (p.slot - 1) * kPlayerRecordSize;
    std::strcpy(record, p.name);
    record[24] = p.flag;
  }
  return bytes;
}

std::string Bytes(const GameRecord& g) {
  return std::string(reinterpret_cast<const char*>(&g), sizeof g);
}

// A playable game of the player in `slot`, as the game saves it.
GameRecord SavedGame(int slot, const char* name) {
  // Month 17 lies between start 13 and end 48, and the index and name agree with the slot: a game
  // that loads, and that opening the roster can match to its player.
  GameRecord g{};
  g.monthCounter = 17;
  g.startMonth = 13;
  g.endMonth = 48;
  g.playerIndex = static_cast<int16_t>(slot);
  for (int i = 0; i < 20; ++i) g.memoQueue[i] = -1;
  g.payablesDays = 30;
  for (int k : {2, 6, 24, 27, 30, 33, 8, 20, 22, 11, 15}) g.envParams[k] = 3;
  std::strcpy(g.playerRecord.name, name);
  g.playerRecord.savedFlag = 'Y';
  return g;
}

class RosterTest : public DataTest {
 public:
  // Flag of roster record `slot` as it is on disk.
  char FlagOnDisk(int slot) const {
    // Slot 2's flag is at kPlayerRecordSize + 24. at() throws on a file too short to hold it, so a
    // cut roster cannot pass unseen.
    return dir.Read(kRosterFile).at((slot - 1) * kPlayerRecordSize + 24);
  }
  // Returns the slot, or 0 when nobody was added. It clears the current game's player record
  // first, so FillGame has to come after it.
  int Add(const char* name) {
    std::memset(&CurrentGame().record.playerRecord, 0, sizeof CurrentGame().record.playerRecord);
    std::strcpy(CurrentGame().record.playerRecord.name, name);
    return AddPlayer(CurrentGame().record, roster);
  }
  // A game in progress for the player in `slot`, every byte set from a
  // pattern (bytes below 0x40: every real number it makes is small).
  void FillGame(int slot) {
    auto* bytes = reinterpret_cast<unsigned char*>(&CurrentGame().record);
    for (int i = 0; i < kGameRecordSize; ++i)
      bytes[i] = static_cast<unsigned char>((i * 7 + 3) & 0x3F);
    // The pattern has overwritten the whole record, so the player and the fields that must make
    // sense are set after it.
    GetPlayer(roster, CurrentGame().record, slot);
    CurrentGame().record.playerIndex = static_cast<int16_t>(slot);
    CurrentGame().record.monthCounter = 17;
    CurrentGame().record.startMonth = 13;
    CurrentGame().record.endMonth = 48;
    // Loading keeps the dataDrive in memory and not the one in the file; zero matches a record
    // that was cleared before the load.
    CurrentGame().record.dataDrive = 0;
  }
  RosterOpened Open() { return OpenRoster(roster); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  Roster roster;
};

TEST_F(RosterTest, MissingFileIsCreatedWithNineFreeSlots) {
  EXPECT_EQ(Open().state, RosterOpened::State::Created);
  EXPECT_EQ(dir.Read(kRosterFile).size(), size_t(kRosterSize));
  for (int k = 1; k <= kRosterSlots; ++k) {
    EXPECT_EQ(roster.savedFlag[k], ' ');
    EXPECT_EQ(FlagOnDisk(k), ' ');
  }
  EXPECT_EQ(roster.UsedCount(), 0);
  EXPECT_EQ(Open().state, RosterOpened::State::Fine);
}

TEST_F(RosterTest, AddsAtTheLowestFreeSlotUntilFull) {
  Open();
  for (int k = 1; k <= kRosterSlots; ++k) EXPECT_EQ(Add("PLAYER"), k);
  EXPECT_EQ(Add("TENTH"), 0);
  // With slots 1 to 9 taken, freeing 4 makes it the lowest free one, and the next player goes
  // there and not to the end.
  EXPECT_TRUE(RemovePlayer(CurrentGame().record, roster, 4));
  EXPECT_EQ(FlagOnDisk(4), ' ');
  EXPECT_EQ(Add("NEW"), 4);
  EXPECT_EQ(FlagOnDisk(4), 'N');
  // A second roster read from the file shows that the changes reached the disk and not just
  // memory.
  Roster reread;
  OpenRoster(reread);
  GetPlayer(reread, CurrentGame().record, 4);
  EXPECT_STREQ(CurrentGame().record.playerRecord.name, "NEW");
  EXPECT_EQ(reread.UsedCount(), 9);
}

TEST_F(RosterTest, EmptyOrBangNameAddsNobody) {
  Open();
  const std::string before = dir.Read(kRosterFile);
  for (const char* name : {"", "!IVAN"}) {
    EXPECT_EQ(Add(name), 0) << name;
    EXPECT_EQ(roster.UsedCount(), 0);
    EXPECT_EQ(dir.Read(kRosterFile), before);
  }
}

TEST_F(RosterTest, NewPlayerStartsWithZeroHistories) {
  Open();
  CurrentGame().record.playerRecord.cumProfit[3] = 99;
  CurrentGame().record.playerRecord.endReturn[7] = 5;
  ASSERT_EQ(Add("ANNA"), 1);
  GetPlayer(roster, CurrentGame().record, 1);
  EXPECT_EQ(Value(CurrentGame().record.playerRecord.cumProfit[3]), 0);
  EXPECT_EQ(Value(CurrentGame().record.playerRecord.endReturn[7]), 0);
  EXPECT_EQ(Value(CurrentGame().record.playerRecord.savedFlag), 'N');
}

TEST_F(RosterTest, SavedGameReadsBackWholeAndStays) {
  Open();
  Add("ANNA");
  // Two players, so that the save belongs to slot 2 and must land in two.sav.
  ASSERT_EQ(Add("BORIS"), 2);
  FillGame(2);
  ValidateGame(CurrentGame().record, 2);  // the pattern made into a playable game
  ASSERT_TRUE(SaveGame(CurrentGame().record));
  GameRecord saved;
  // Copied after SaveGame, which also sets the flag of the game in memory to 'Y'. memcpy takes the
  // record byte for byte, as the memcmp below needs.
  std::memcpy(&saved, &CurrentGame().record, sizeof saved);

  // The roster record goes to disk with "Y", and the saved record carries "Y" too.
  EXPECT_EQ(FlagOnDisk(2), 'Y');
  const std::string file = dir.Read("two.sav");
  ASSERT_EQ(file.size(), size_t(kGameRecordSize));
  EXPECT_EQ(file[offsetof(GameRecord, playerRecord) + 24], 'Y');

  // With memory cleared and the roster reopened, what is compared below can have come from the
  // files alone.
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  Open();
  EXPECT_EQ(roster.savedFlag[2], 'Y');
  ASSERT_EQ(LoadSavedGame(CurrentGame().record, roster, 2), LoadResult::Loaded);

  // Identical except dataDrive, which keeps its value before the read; the
  // save and the roster's "Y" stay until the game is saved over or filed.
  saved.dataDrive = 0;
  EXPECT_EQ(std::memcmp(&CurrentGame().record, &saved, sizeof saved), 0);
  EXPECT_EQ(dir.Read("two.sav"), file);
  EXPECT_EQ(FlagOnDisk(2), 'Y');

  // A course filed: the roster says "Нет" and only then is the save gone.
  EXPECT_TRUE(FileFinishedCourse(CurrentGame().record));
  // 'N' and not a space: the player stays on the roster without a saved game.
  EXPECT_EQ(FlagOnDisk(2), 'N');
  EXPECT_FALSE(fs::exists("two.sav"));
}

TEST_F(RosterTest, MissingSaveTurnsTheFlagBackToN) {
  dir.Write(kRosterFile, RosterBytes({{1, "VERA", 'Y'}}));
  Open();
  EXPECT_EQ(LoadSavedGame(CurrentGame().record, roster, 1), LoadResult::Missing);
  EXPECT_EQ(FlagOnDisk(1), 'N');
  EXPECT_EQ(roster.savedFlag[1], 'N');
}

TEST_F(RosterTest, DamagedSaveIsRefusedAndKept) {
  struct Case {
    const char* what;
    std::string contents;
  };
  GameRecord huge = SavedGame(1, "VERA");
  // Finite and in a file of the right size with good months, so the amount itself is what gets it
  // refused.
  huge.cash = 1e308;
  // Bytes of 0x7f make a 16-bit month 0x7f7f, or 32639. The first two fail by size: half a record,
  // and one byte too many.
  const Case cases[] = {
      {"half written", std::string(kGameRecordSize / 2, 'x')},
      {"too long", std::string(kGameRecordSize + 1, '\0')},
      {"month out of range", std::string(kGameRecordSize, '\x7f')},
      {"cash beyond any course", Bytes(huge)},
  };
  for (const Case& c : cases) {
    dir.Write(kRosterFile, RosterBytes({{1, "VERA", 'Y'}}));
    Open();
    dir.Write("one.sav", c.contents);
    CurrentGame().record.monthCounter = 3;
    EXPECT_EQ(LoadSavedGame(CurrentGame().record, roster, 1), LoadResult::Refused) << c.what;
    EXPECT_EQ(Value(CurrentGame().record.monthCounter), 3)
        << c.what;  // the game in memory is untouched
    // Nothing is lost by trying: the roster still offers the save, the file is kept.
    EXPECT_EQ(FlagOnDisk(1), 'Y') << c.what;
    EXPECT_EQ(roster.savedFlag[1], 'Y') << c.what;
    EXPECT_EQ(dir.Read("one.sav"), c.contents) << c.what;
  }
  // A save that is a symbolic link is not read through it.
  dir.Write("elsewhere.sav", Bytes(SavedGame(1, "VERA")));
  // symlink fails when the name exists. The link's target is a good save, so being a link is the
  // reason for the refusal.
  std::remove("one.sav");
  ASSERT_EQ(symlink("elsewhere.sav", "one.sav"), 0);
  EXPECT_EQ(LoadSavedGame(CurrentGame().record, roster, 1), LoadResult::Refused);
}

TEST_F(RosterTest, SaveWithValuesOutOfRangeLoadsRepaired) {
  Open();
  ASSERT_EQ(Add("ZOYA"), 1);
  FillGame(1);
  ValidateGame(CurrentGame().record, 1);
  // Single bad settings in a sound game are repaired at loading, unlike the damage refused above:
  // the -1 comes back as 1.
  CurrentGame().record.memoQueue[0] = 1234;
  CurrentGame().record.envParams[envParam::advertisingMonths] = -1;
  ASSERT_TRUE(SaveGame(CurrentGame().record));
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  Open();
  ASSERT_EQ(LoadSavedGame(CurrentGame().record, roster, 1), LoadResult::Loaded);
  EXPECT_NE(Value(CurrentGame().record.memoQueue[0]), 1234);
  EXPECT_EQ(Value(CurrentGame().record.envParams[envParam::advertisingMonths]), 1);
}

// Injected disk faults: the calls from the n-th on fail as a full disk or a
// read-only folder would make them fail.
int g_callsLeft = 0;
// With g_callsLeft at 1 the first call passes and later ones fail, as the count goes on below
// zero. errno is set as the system call would leave it.
bool Fails(int err) {
  if (g_callsLeft-- > 0) return false;
  errno = err;
  return true;
}

// The save file and the roster draw on the same count, so a count of 1 lets the save through and
// fails the roster.
void FullDisk(platform::FileOps& f) {
  f.write = [](int fd, const void* b, size_t n) -> ssize_t {
    return Fails(ENOSPC) ? -1 : platform::RealFiles().write(fd, b, n);
  };
}

TEST_F(RosterTest, FailedSaveLosesNothing) {
  const platform::FileOps real = platform::Files();
  struct Case {
    const char* what;
    int okCalls;  // calls of the faulty kind that still succeed
    void (*inject)(platform::FileOps&);
    bool oldSaveKept;  // false: the save file was complete, only the roster failed
  };
  const Case cases[] = {
      {"read-only folder", 0,
       [](platform::FileOps& f) {
         f.open = [](const char* p, int fl, mode_t m) {
           // && asks Fails just for opens that may create a file, so plain reads neither fail nor
           // use up the count.
           return (fl & O_CREAT) && Fails(EROFS) ? -1 : platform::RealFiles().open(p, fl, m);
         };
       },
       true},
      {"disk full", 0, FullDisk, true},
      {"disk full half way", 0,
       [](platform::FileOps& f) {
         f.write = [](int fd, const void* b, size_t n) -> ssize_t {
           // A short write is no error in itself. Repeated calls are halved as well, so a caller
           // that goes on with the rest ends at 1 / 2 = 0 bytes written.
           return platform::RealFiles().write(fd, b, Fails(ENOSPC) ? n / 2 : n);
         };
       },
       true},
      {"flush fails", 0,
       [](platform::FileOps& f) { f.fsync = [](int) { return Fails(EIO) ? -1 : 0; }; }, true},
      {"rename refused", 0,
       [](platform::FileOps& f) {
         f.rename = [](const char* a, const char* b) {
           return Fails(EACCES) ? -1 : platform::RealFiles().rename(a, b);
         };
       },
       true},
      {"roster write fails", 1, FullDisk, false},
  };
  for (const Case& c : cases) {
    std::remove(kRosterFile);
    std::remove("one.sav");
    Open();
    ASSERT_EQ(Add("GLEB"), 1);
    dir.Write("one.sav", "old");
    FillGame(1);
    ValidateGame(CurrentGame().record, 1);
    // Starts at 'N' so that a 'Y' set before the roster is on disk would show in the memcmp below.
    CurrentGame().record.playerRecord.savedFlag = 'N';
    const std::string rosterBefore = dir.Read(kRosterFile);
    GameRecord before;
    std::memcpy(&before, &CurrentGame().record, sizeof before);
    g_callsLeft = c.okCalls;
    c.inject(platform::Files());
    const bool saved = SaveGame(CurrentGame().record);
    platform::Files() = real;
    EXPECT_FALSE(saved) << c.what;
    EXPECT_EQ(dir.Read(kRosterFile), rosterBefore) << c.what;
    EXPECT_EQ(std::memcmp(&CurrentGame().record, &before, sizeof before), 0) << c.what;
    // When the roster write is what fails, the save written before it is already complete under
    // its final name, so its old bytes are not expected.
    if (c.oldSaveKept) {
      EXPECT_EQ(dir.Read("one.sav"), "old") << c.what;
    }
    // Neither a temporary file nor a copy may stay behind after the failure.
    EXPECT_EQ(Names(), (std::vector<std::string>{kRosterFile, "one.sav"})) << c.what;
    // Once the disk is fine again the save succeeds.
    EXPECT_TRUE(SaveGame(CurrentGame().record)) << c.what;
    EXPECT_EQ(FlagOnDisk(1), 'Y') << c.what;
    EXPECT_EQ(dir.Read("one.sav").size(), size_t(kGameRecordSize)) << c.what;
  }
}

TEST_F(RosterTest, FailedRosterWriteChangesNobody) {
  const platform::FileOps real = platform::Files();
  const std::string listed = RosterBytes({{1, "ANNA", 'Y'}, {2, "BORIS", 'N'}});
  const std::string save = Bytes(SavedGame(1, "ANNA"));
  struct Case {
    const char* what;
    std::function<bool(RosterTest&)> change;  // true when the change reported success
  };
  const Case cases[] = {
      {"adding", [](RosterTest& t) { return t.Add("VERA") > 0; }},
      {"removing", [](RosterTest& t) { return RemovePlayer(CurrentGame().record, t.roster, 1); }},
      {"a new game",
       [](RosterTest& t) { return ClearSavedGame(CurrentGame().record, t.roster, 1); }},
      {"a course filed",
       [](RosterTest&) {
         // Filing takes just the game, so the slot has to be in playerIndex.
         CurrentGame().record.playerIndex = 1;
         return FileFinishedCourse(CurrentGame().record);
       }},
  };
  for (const Case& c : cases) {
    dir.Write(kRosterFile, listed);
    dir.Write("one.sav", save);
    Open();
    const Roster before = roster;
    g_callsLeft = 0;
    FullDisk(platform::Files());
    const bool done = c.change(*this);
    platform::Files() = real;
    EXPECT_FALSE(done) << c.what;
    EXPECT_EQ(dir.Read(kRosterFile), listed) << c.what;
    // The save may be removed once the roster is written, not before, or a failure here would lose
    // the game.
    EXPECT_EQ(dir.Read("one.sav"), save) << c.what;
    EXPECT_EQ(std::memcmp(roster.players.data(), before.players.data(), sizeof before.players), 0)
        << c.what;
    EXPECT_EQ(roster.savedFlag, before.savedFlag) << c.what;
  }
}

// What opening a roster file in every state comes to, and what is on disk after.
TEST_F(RosterTest, RosterFilesThatCannotBeTrusted) {
  using S = RosterOpened::State;
  const std::string listed = RosterBytes({{1, "ANNA", 'N'}, {3, "BORIS", 'Y'}});
  std::string oneBad = listed;
  oneBad[kPlayerRecordSize + 24] = 'q';                         // slot 2: an unknown flag
  std::memset(oneBad.data() + 2 * kPlayerRecordSize, 'x', 24);  // slot 3: a name without an end
  struct Case {
    const char* what;
    std::function<void()> make;
    S state;
    int used;         // players the menu shows
    bool keptAsCopy;  // the file as it was is beside the new one
    void (*fault)(platform::FileOps&) = nullptr;  // a failure of the system calls
  };
  // Repaired means rewritten with what could be kept: 500 bytes still give one player, and 5000
  // surplus bytes cost nobody. Unreadable and ReadOnly leave the disk as it was.
  const Case cases[] = {
      {"sound", [&] { dir.Write(kRosterFile, listed); }, S::Fine, 2, false},
      {"empty", [&] { dir.Write(kRosterFile, ""); }, S::Repaired, 0, true},
      {"short", [&] { dir.Write(kRosterFile, listed.substr(0, 500)); }, S::Repaired, 1, true},
      {"garbage", [&] { dir.Write(kRosterFile, std::string(kRosterSize, '\xff')); }, S::Repaired, 0,
       true},
      {"records that make no sense", [&] { dir.Write(kRosterFile, oneBad); }, S::Repaired, 2, true},
      {"oversized", [&] { dir.Write(kRosterFile, listed + std::string(5000, 'z')); }, S::Repaired,
       2, true},
      {"a folder", [&] { fs::create_directory(kRosterFile); }, S::Unreadable, 0, false},
      {"a link",
       [&] {
         dir.Write("other.dat", listed);
         fs::create_symlink("other.dat", kRosterFile);
       },
       S::Unreadable, 0, false},
      {"a dangling link", [&] { fs::create_symlink("nowhere.dat", kRosterFile); }, S::Unreadable, 0,
       false},
      {"write-protected",
       [&] {
         dir.Write(kRosterFile, listed);
         chmod(kRosterFile, 0444);
       },
       S::ReadOnly, 2, false},
      {"no right to read it", [&] { dir.Write(kRosterFile, listed); }, S::Unreadable, 0, false,
       [](platform::FileOps& f) {
         f.open = [](const char* p, int fl, mode_t m) {
           if (std::strcmp(p, kRosterFile) != 0) return platform::RealFiles().open(p, fl, m);
           errno = EACCES;
           return -1;
         };
       }},
      {"a read error", [&] { dir.Write(kRosterFile, listed); }, S::Unreadable, 0, false,
       [](platform::FileOps& f) {
         f.read = [](int, void*, size_t) -> ssize_t {
           errno = EIO;
           return -1;
         };
       }},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    c.make();
    const std::vector<std::string> namesBefore = Names();
    std::string before;
    // Read with the real calls before the fault goes in. The limit of 1 MiB leaves room for the
    // oversized roster.
    platform::ReadWholeFile(kRosterFile, before, 1 << 20);
    const platform::FileOps real = platform::Files();
    if (c.fault) c.fault(platform::Files());
    const RosterOpened opened = Open();
    platform::Files() = real;
    EXPECT_EQ(opened.state, c.state) << c.what;
    // An Unreadable file gives no players to count; ReadOnly does, though nothing can be written.
    if (opened.usable() || opened.state == S::ReadOnly) {
      EXPECT_EQ(roster.UsedCount(), c.used) << c.what;
    }
    if (c.keptAsCopy) {
      EXPECT_EQ(opened.copy, kDamagedRosterCopy) << c.what;
      EXPECT_EQ(dir.Read(kDamagedRosterCopy), before) << c.what;
      // The roster written anew reads back sound.
      EXPECT_EQ(dir.Read(kRosterFile).size(), size_t(kRosterSize)) << c.what;
      Roster again;
      // One repair is enough: a second opening finds nothing left to mend.
      EXPECT_EQ(OpenRoster(again).state, S::Fine) << c.what;
    } else {
      // Nothing was written: no file changed, none was made.
      EXPECT_EQ(Names(), namesBefore) << c.what;
      std::string after;
      platform::ReadWholeFile(kRosterFile, after, 1 << 20);
      EXPECT_EQ(after, before) << c.what;
    }
    chmod(kRosterFile, 0644);
  }
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "nowhere.dat"));
}

// Saves the roster does not offer: taken back when the save is the slot's
// player's own game, left alone otherwise.
TEST_F(RosterTest, CompleteSavesTheRosterDoesNotOfferAreTakenBack) {
  GameRecord filed = SavedGame(1, "ANNA");
  filed.playerRecord.cumProfit[1] = 500;  // a course filed since: the roster has moved on
  struct Case {
    const char* what;
    std::string roster;
    GameRecord save;
    char flagAfter;
  };
  // A save is taken back when its slot, name and player history agree with the roster's. A free
  // slot in a sound roster stays free, as its player was removed; with the roster damaged or gone,
  // the save itself brings the player back.
  const Case cases[] = {
      {"saved just before the program ended", RosterBytes({{1, "ANNA", 'N'}}), SavedGame(1, "ANNA"),
       'Y'},
      {"another player's game", RosterBytes({{1, "ANNA", 'N'}}), SavedGame(1, "BORIS"), 'N'},
      {"a game of another slot", RosterBytes({{1, "ANNA", 'N'}}), SavedGame(2, "ANNA"), 'N'},
      {"its course filed since", RosterBytes({{1, "ANNA", 'N'}}), filed, 'N'},
      {"a removed player's game", RosterBytes({}), SavedGame(1, "ANNA"), ' '},
      {"a damaged roster: the player comes back", std::string(kRosterSize, '\xff'),
       SavedGame(1, "ANNA"), 'Y'},
      {"no roster at all: the player comes back", "", SavedGame(1, "ANNA"), 'Y'},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    if (!c.roster.empty()) dir.Write(kRosterFile, c.roster);
    dir.Write("one.sav", Bytes(c.save));
    const RosterOpened opened = Open();
    EXPECT_EQ(roster.savedFlag[1], c.flagAfter) << c.what;
    EXPECT_EQ(FlagOnDisk(1), c.flagAfter) << c.what;
    EXPECT_EQ(opened.restored.size(), c.flagAfter == 'Y' ? 1u : 0u) << c.what;
    EXPECT_EQ(dir.Read("one.sav"), Bytes(c.save)) << c.what;  // never touched
    if (c.flagAfter == 'Y') {
      // For the last two cases the name can have come from the save alone, as the roster file held
      // none.
      GetPlayer(roster, CurrentGame().record, 1);
      EXPECT_STREQ(CurrentGame().record.playerRecord.name, "ANNA") << c.what;
    }
  }
}

TEST_F(RosterTest, FinishedCourseMovesDownTheHistory) {
  PlayerRecord& p = CurrentGame().record.playerRecord;
  // Of eight entries the newest is 0: after the shift entry 1 holds 100, entry 7 holds 106, and
  // the 107 has dropped off. The bases 100 and 200 keep the two histories apart.
  for (int k = 0; k < 8; ++k) {
    p.cumRevenue[k] = 100 + k;
    p.endReturn[k] = 200 + k;
  }
  ShiftPlayerHistory(CurrentGame().record);
  EXPECT_EQ(Value(p.cumRevenue[0]), 0);
  EXPECT_EQ(Value(p.endReturn[0]), 0);
  for (int k = 1; k < 8; ++k) {
    EXPECT_EQ(Value(p.cumRevenue[k]), 100 + k - 1);
    EXPECT_EQ(Value(p.endReturn[k]), 200 + k - 1);
  }
}

}  // namespace
