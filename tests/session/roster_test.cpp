#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "shell/roster_menu.h"
#include "tests/session/session_fixture.h"
#include "ui/colours.h"

using testkit::Text;

namespace {

struct Player {
  int slot;
  const char* name;
  char flag;
};

std::string RosterBytes(const std::vector<Player>& players) {
  std::string bytes(9 * kPlayerRecordSize, '\0');
  for (int k = 0; k < 9; ++k) bytes[k * kPlayerRecordSize + 24] = ' ';
  for (const Player& p : players) {
    char* record = bytes.data() + (p.slot - 1) * kPlayerRecordSize;
    std::strcpy(record, p.name);
    record[24] = p.flag;
  }
  return bytes;
}

PlayerRecord Record(const std::string& bytes, int slot) {
  PlayerRecord p{};
  std::memcpy(&p, bytes.data() + (slot - 1) * kPlayerRecordSize, sizeof p);
  return p;
}

// Runs the roster menu to its end ("Окончание игры" is the last thing every
// script does); returns the exit code.
int RunRoster(platform::Headless& hl, const std::string& script) {
  hl.Script("wait 5 " + script + " Esc Enter Enter");
  try {
    RunRosterMenu(CurrentGame());
  } catch (const platform::ProgramExit& e) {
    return e.code;
  }
  return -1;
}

}  // namespace

using RosterMenu = SessionTest;

TEST_F(RosterMenu, ListRowsFollowTheUsedSlots) {
  dir.Write("PLAYER.DAT", RosterBytes({{2, "ANNA", 'N'}, {7, "BORIS", 'Y'}}));
  OnSnap([] {
    EXPECT_EQ(Text(6, 24, 4), "ANNA");
    EXPECT_EQ(Text(6, 53, 3), "Нет");
    EXPECT_EQ(Text(7, 24, 5), "BORIS");
    EXPECT_EQ(Text(7, 53, 3), "Да ");
  });
  OnSnap([] { EXPECT_EQ(Text(3, 39, 5), "BORIS"); });  // the history of the second listed
  EXPECT_EQ(RunRoster(hl, "snap Down Down Enter Down Enter Enter snap Esc"), 0);
  EXPECT_EQ(ChecksRun(), 2u);
  EXPECT_EQ(Text(12, 35, 15), "До Свидания ...");
}

TEST_F(RosterMenu, AddingAndRemoving) {
  std::vector<Player> nine;
  static const char* names[9] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};
  for (int k = 1; k <= 9; ++k) nine.push_back({k, names[k - 1], 'N'});
  dir.Write("PLAYER.DAT", RosterBytes(nine));
  // A full roster cannot add; removing the third player frees its slot for the
  // next one added.
  OnSnap([] { EXPECT_EQ(testkit::Fg(18, 18), Colour(role::MenuDisabled)); });
  EXPECT_EQ(RunRoster(hl, "snap Enter Down Down Enter Enter Enter \"Новый\" Enter"), 0);
  std::string roster = dir.Read("PLAYER.DAT");
  EXPECT_EQ(std::string(Record(roster, 3).name), CP("Новый"));
  EXPECT_EQ(Record(roster, 3).savedFlag, 'N');
  // A name beginning with "!" adds nobody.
  dir.Write("PLAYER.DAT", RosterBytes({{1, "ANNA", 'N'}}));
  EXPECT_EQ(RunRoster(hl, "Enter \"!BORIS\" Enter"), 0);
  roster = dir.Read("PLAYER.DAT");
  EXPECT_EQ(Record(roster, 2).savedFlag, ' ');
  EXPECT_EQ(roster, RosterBytes({{1, "ANNA", 'N'}}));
}

TEST_F(RosterMenu, SaveFileGoneBehindTheGamesBack) {
  dir.Write("PLAYER.DAT", RosterBytes({{1, "ANNA", 'Y'}}));
  OnSnap([] {
    EXPECT_EQ(Text(6, 53, 3), "Нет");
    EXPECT_EQ(testkit::Fg(19, 42), Colour(role::MenuDisabled));  // nothing left to load
  });
  EXPECT_EQ(RunRoster(hl, "Right Down Enter Enter snap"), 0);
  EXPECT_EQ(Record(dir.Read("PLAYER.DAT"), 1).savedFlag, 'N');
}

TEST_F(RosterMenu, ARosterThatCannotBeWrittenChangesNobody) {
  // A full disk when the new player is written: the game says so, the menu
  // does not list the player, and no file routine's message reaches the page.
  dir.Write("PLAYER.DAT", RosterBytes({{1, "ANNA", 'N'}}));
  platform::FileOps& files = platform::Files();
  const platform::FileOps real = files;
  OnSnap([&] {
    EXPECT_NE(testkit::Row(22).find("Не удалось записать список игроков PLAYER.DAT."),
              std::string::npos);
    EXPECT_EQ(Text(21, 27, 27), "*** СООБЩЕНИЕ ОБ ОШИБКЕ ***");
    files = real;
  });
  OnSnap([] {
    EXPECT_EQ(Text(6, 24, 4), "ANNA");
    EXPECT_EQ(Text(7, 24, 4), "    ");
  });
  files.write = [](int, const void*, size_t) -> ssize_t { return -1; };
  const int code = RunRoster(hl, "Enter \"ВЕРА\" Enter snap wait 6 snap");
  files = real;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ChecksRun(), 2u);
  EXPECT_EQ(dir.Read("PLAYER.DAT"), RosterBytes({{1, "ANNA", 'N'}}));
  EXPECT_EQ(hl.diagnostics(), "");
}
