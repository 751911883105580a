#include "data/roster.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/record_file.h"
#include "data/validate.h"
#include "platform/files.h"
#include "sim/game.h"
#include "tests/data/data_fixture.h"

namespace {

class RosterTest : public DataTest {
 protected:
  // Flag of roster record `slot` as it is on disk.
  char FlagOnDisk(int slot) const {
    return dir.Read("PLAYER.DAT").at((slot - 1) * kPlayerRecordSize + 24);
  }
  int Add(const char* name) {
    std::memset(&CurrentGame().record.playerRecord, 0, sizeof CurrentGame().record.playerRecord);
    std::strcpy(CurrentGame().record.playerRecord.name, name);
    return AddPlayer(CurrentGame().record, roster);
  }
  // A game in progress for the player in `slot`, every byte set from a pattern.
  void FillGame(int slot) {
    auto* bytes = reinterpret_cast<unsigned char*>(&CurrentGame().record);
    for (int i = 0; i < kGameRecordSize; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    GetPlayer(CurrentGame().record, slot);
    CurrentGame().record.playerIndex = static_cast<int16_t>(slot);
    CurrentGame().record.monthCounter = 17;
    CurrentGame().record.startMonth = 13;
    CurrentGame().record.endMonth = 48;
    CurrentGame().record.dataDrive = 0;
  }
  Roster roster;
};

TEST_F(RosterTest, MissingFileIsCreatedWithNineFreeSlots) {
  OpenRoster(CurrentGame().record, roster);
  EXPECT_EQ(dir.Read("PLAYER.DAT").size(), 9u * kPlayerRecordSize);
  for (int k = 1; k <= kRosterSlots; ++k) {
    EXPECT_EQ(roster.savedFlag[k], ' ');
    EXPECT_EQ(FlagOnDisk(k), ' ');
  }
  EXPECT_EQ(roster.UsedCount(), 0);
}

TEST_F(RosterTest, AddsAtTheLowestFreeSlotUntilFull) {
  OpenRoster(CurrentGame().record, roster);
  for (int k = 1; k <= kRosterSlots; ++k) EXPECT_EQ(Add("PLAYER"), k);
  EXPECT_EQ(Add("TENTH"), 0);
  RemovePlayer(CurrentGame().record, roster, 4);
  EXPECT_EQ(FlagOnDisk(4), ' ');
  EXPECT_EQ(Add("NEW"), 4);
  EXPECT_EQ(FlagOnDisk(4), 'N');
  RFILECloseAll();
  Roster reread;
  OpenRoster(CurrentGame().record, reread);
  GetPlayer(CurrentGame().record, 4);
  EXPECT_STREQ(CurrentGame().record.playerRecord.name, "NEW");
  EXPECT_EQ(reread.UsedCount(), 9);
}

TEST_F(RosterTest, EmptyOrBangNameAddsNobody) {
  OpenRoster(CurrentGame().record, roster);
  const std::string before = dir.Read("PLAYER.DAT");
  for (const char* name : {"", "!IVAN"}) {
    EXPECT_EQ(Add(name), 0) << name;
    EXPECT_EQ(roster.UsedCount(), 0);
    EXPECT_EQ(dir.Read("PLAYER.DAT"), before);
  }
}

TEST_F(RosterTest, NewPlayerStartsWithZeroHistories) {
  OpenRoster(CurrentGame().record, roster);
  CurrentGame().record.playerRecord.cumProfit[3] = 99;
  CurrentGame().record.playerRecord.endReturn[7] = 5;
  ASSERT_EQ(Add("ANNA"), 1);
  GetPlayer(CurrentGame().record, 1);
  EXPECT_EQ(Value(CurrentGame().record.playerRecord.cumProfit[3]), 0);
  EXPECT_EQ(Value(CurrentGame().record.playerRecord.endReturn[7]), 0);
  EXPECT_EQ(Value(CurrentGame().record.playerRecord.savedFlag), 'N');
}

TEST_F(RosterTest, SavedGameReadsBackWholeAndOnce) {
  OpenRoster(CurrentGame().record, roster);
  Add("ANNA");
  ASSERT_EQ(Add("BORIS"), 2);
  FillGame(2);
  ValidateGame(CurrentGame().record, 2);  // the pattern made into a playable game
  ASSERT_TRUE(SaveGame(CurrentGame().record));
  GameRecord saved;
  std::memcpy(&saved, &CurrentGame().record, sizeof saved);

  // The roster record goes to disk with "Y", and the saved record carries "Y" too.
  EXPECT_EQ(FlagOnDisk(2), 'Y');
  const std::string file = dir.Read("two.sav");
  ASSERT_EQ(file.size(), size_t(kGameRecordSize));
  EXPECT_EQ(file[offsetof(GameRecord, playerRecord) + 24], 'Y');

  RFILECloseAll();
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  OpenRoster(CurrentGame().record, roster);
  EXPECT_EQ(roster.savedFlag[2], 'Y');
  CurrentGame().record.dataDrive = 0;
  ASSERT_TRUE(LoadSavedGame(CurrentGame().record, roster, 2));

  // Identical except dataDrive (back to its value before the read) and the flag,
  // which says the save is used up.
  saved.dataDrive = 0;
  saved.playerRecord.savedFlag = 'N';
  EXPECT_EQ(std::memcmp(&CurrentGame().record, &saved, sizeof saved), 0);
  EXPECT_TRUE(dir.Read("two.sav").empty());
  EXPECT_EQ(FlagOnDisk(2), 'N');
  EXPECT_EQ(roster.savedFlag[2], 'N');
}

TEST_F(RosterTest, MissingSaveTurnsTheFlagBackToN) {
  OpenRoster(CurrentGame().record, roster);
  ASSERT_EQ(Add("VERA"), 1);
  CurrentGame().record.playerRecord.savedFlag = 'Y';
  PutPlayer(1);
  roster.savedFlag[1] = 'Y';
  EXPECT_FALSE(LoadSavedGame(CurrentGame().record, roster, 1));
  EXPECT_EQ(FlagOnDisk(1), 'N');
  EXPECT_EQ(roster.savedFlag[1], 'N');
}

TEST_F(RosterTest, DamagedSaveIsRefusedAndKept) {
  struct Case {
    const char* what;
    std::string contents;
  };
  const Case cases[] = {
      {"half written", std::string(kGameRecordSize / 2, 'x')},
      {"too long", std::string(kGameRecordSize + 1, '\0')},
      {"month out of range", std::string(kGameRecordSize, '\x7f')},
  };
  for (const Case& c : cases) {
    OpenRoster(CurrentGame().record, roster);
    ASSERT_EQ(Add("VERA"), 1);
    CurrentGame().record.playerRecord.savedFlag = 'Y';
    PutPlayer(1);
    roster.savedFlag[1] = 'Y';
    dir.Write("one.sav", c.contents);
    CurrentGame().record.monthCounter = 3;
    EXPECT_FALSE(LoadSavedGame(CurrentGame().record, roster, 1)) << c.what;
    EXPECT_EQ(Value(CurrentGame().record.monthCounter), 3)
        << c.what;  // the game in memory is untouched
    // Nothing is lost by trying: the roster still offers the save, the file is kept.
    EXPECT_EQ(FlagOnDisk(1), 'Y') << c.what;
    EXPECT_EQ(roster.savedFlag[1], 'Y') << c.what;
    EXPECT_EQ(dir.Read("one.sav"), c.contents) << c.what;
    RFILECloseAll();
    std::remove("PLAYER.DAT");
    std::remove("one.sav");
  }
}

TEST_F(RosterTest, SaveWithValuesOutOfRangeLoadsRepaired) {
  OpenRoster(CurrentGame().record, roster);
  ASSERT_EQ(Add("ZOYA"), 1);
  FillGame(1);
  ValidateGame(CurrentGame().record, 1);
  CurrentGame().record.memoQueue[0] = 1234;
  CurrentGame().record.envParams[envParam::advertisingMonths] = -1;
  ASSERT_TRUE(SaveGame(CurrentGame().record));
  RFILECloseAll();
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  OpenRoster(CurrentGame().record, roster);
  ASSERT_TRUE(LoadSavedGame(CurrentGame().record, roster, 1));
  EXPECT_NE(Value(CurrentGame().record.memoQueue[0]), 1234);
  EXPECT_EQ(Value(CurrentGame().record.envParams[envParam::advertisingMonths]), 1);
  EXPECT_TRUE(dir.Read("one.sav").empty());
}

// Injected disk faults: the calls from the n-th on fail as a full disk or a
// read-only folder would make them fail.
int g_callsLeft = 0;
bool Fails(int err) {
  if (g_callsLeft-- > 0) return false;
  errno = err;
  return true;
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
           return (fl & O_CREAT) && Fails(EROFS) ? -1 : platform::RealFiles().open(p, fl, m);
         };
       },
       true},
      {"disk full", 0,
       [](platform::FileOps& f) {
         f.write = [](int fd, const void* b, size_t n) -> ssize_t {
           return Fails(ENOSPC) ? -1 : platform::RealFiles().write(fd, b, n);
         };
       },
       true},
      {"disk full half way", 0,
       [](platform::FileOps& f) {
         f.write = [](int fd, const void* b, size_t n) -> ssize_t {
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
      {"roster write fails", 1,
       [](platform::FileOps& f) {
         f.write = [](int fd, const void* b, size_t n) -> ssize_t {
           return Fails(ENOSPC) ? -1 : platform::RealFiles().write(fd, b, n);
         };
       },
       false},
  };
  for (const Case& c : cases) {
    OpenRoster(CurrentGame().record, roster);
    ASSERT_EQ(Add("GLEB"), 1);
    dir.Write("one.sav", "old");
    FillGame(1);
    ValidateGame(CurrentGame().record, 1);
    CurrentGame().record.playerRecord.savedFlag = 'N';
    const std::string rosterBefore = dir.Read("PLAYER.DAT");
    GameRecord before;
    std::memcpy(&before, &CurrentGame().record, sizeof before);
    g_callsLeft = c.okCalls;
    c.inject(platform::Files());
    const bool saved = SaveGame(CurrentGame().record);
    platform::Files() = real;
    EXPECT_FALSE(saved) << c.what;
    EXPECT_EQ(dir.Read("PLAYER.DAT"), rosterBefore) << c.what;
    EXPECT_EQ(std::memcmp(&CurrentGame().record, &before, sizeof before), 0) << c.what;
    if (c.oldSaveKept) {
      EXPECT_EQ(dir.Read("one.sav"), "old") << c.what;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "PLAYER.DAT" || name == "one.sav") << c.what << ": left " << name;
    }
    // Once the disk is fine again the save succeeds.
    EXPECT_TRUE(SaveGame(CurrentGame().record)) << c.what;
    EXPECT_EQ(FlagOnDisk(1), 'Y') << c.what;
    EXPECT_EQ(dir.Read("one.sav").size(), size_t(kGameRecordSize)) << c.what;
    RFILECloseAll();
    std::remove("PLAYER.DAT");
    std::remove("one.sav");
  }
}

TEST_F(RosterTest, DamagedRosterFileIsReadSafely) {
  // A short file of junk: no record may show an unterminated name or a strange flag.
  dir.Write("PLAYER.DAT", std::string(kPlayerRecordSize + 100, '\xff'));
  OpenRoster(CurrentGame().record, roster);
  EXPECT_EQ(dir.Read("PLAYER.DAT").size(), 9u * kPlayerRecordSize);
  for (int k = 1; k <= kRosterSlots; ++k) {
    EXPECT_EQ(roster.savedFlag[k], ' ') << k;
    GetPlayer(CurrentGame().record, k);
    EXPECT_LT(std::strlen(CurrentGame().record.playerRecord.name),
              sizeof CurrentGame().record.playerRecord.name);
  }
}

TEST_F(RosterTest, FinishedCourseMovesDownTheHistory) {
  PlayerRecord& p = CurrentGame().record.playerRecord;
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
