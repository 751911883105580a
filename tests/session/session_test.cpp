#include "shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/disk.h"
#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "shell/startup.h"
#include "sim/game.h"
#include "tests/session/session_fixture.h"
#include "ui/picture.h"

using testkit::Text;

namespace {

void ExpectFiguresOfTheRecord() {
  GameRecord& g = CurrentGame().record;
  const double unused = g.creditLimit > g.loans ? g.creditLimit - g.loans : 0;
  struct Case {
    int row;
    const char* picture;
    double v;
  } const cases[] = {
      {5, "$##,###,###", g.revenue},
      {8, "$##,###,###", g.netProfit},
      {11, "$###,###,###", g.profitYtd},
      {14, "$###,###,###", g.cash},
      {17, "$###,###,###", unused},
      {20, "+$##,###,###", g.projectedCashFlow},
      {23, "##,###", static_cast<double>(Hist(g, series::unitsSoldHistory, g.monthCounter - 1))},
  };
  // Each figure ends at column 15 with a blank before it.
  for (const Case& c : cases) {
    const std::string text = FormatPicture(c.picture, c.v);
    const int len = static_cast<int>(text.size());
    EXPECT_EQ(Text(c.row, 15 - len, len + 1), ' ' + cp866::ToUtf8(text)) << "row " << c.row;
  }
}

// The files and folders given to fsync, by their paths.
std::vector<std::string> g_synced;
int RecordingFsync(int fd) {
  std::error_code ec;
  g_synced.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec));
  return platform::RealFiles().fsync(fd);
}

PlayerRecord RosterRecord(const std::string& bytes, int slot) {
  PlayerRecord p{};
  std::memcpy(&p, bytes.data() + (slot - 1) * kPlayerRecordSize, sizeof p);
  return p;
}

}  // namespace

TEST_F(SessionTest, PlaySaveResumeAndLeave) {
  WriteCourse();
  // First run: a new player, a new game, the memos, three months, saved.
  OnSnap([] {
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 4);  // the warm-up played months 1 to 3
    EXPECT_EQ(Text(1, 23, 1), "╔");
    ExpectFiguresOfTheRecord();
    // Two memos for the list: lost orders (urgent) and the economic overview.
    CurrentGame().record.memoQueue[0] = 3;
    CurrentGame().record.memoQueue[1] = 0;
    CurrentGame().record.memoQueue[2] = -1;
  });
  OnSnap([] {
    EXPECT_EQ(Text(6, 25, 20), "Просмотр всех сводок");
    EXPECT_EQ(Text(7, 23, 19), "► Потерянные заказы");
    EXPECT_EQ(Text(8, 25, 25), "Общий экономический обзор");
  });
  OnSnap([] {
    EXPECT_EQ(Text(7, 7, 26), "ПРЕДМЕТ: Потерянные заказы");
    EXPECT_EQ(Text(5, 7, 10), "СОСТАВИЛ: ");
  });
  OnSnap([] {
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 7);
    ExpectFiguresOfTheRecord();
  });
  hl.Script(
      "wait 5 Enter \"Иванов пётр\" Enter "          // title; add a player
      "Right Enter Enter "                           // new game for the only player: Да
      "snap Down Enter snap "                        // the main screen; the memo list
      "Down Enter snap Esc Esc "                     // the first memo, back to the main screen
      "Enter Enter Enter snap "                      // three months
      "Down Down Down Down Down Down Enter Enter");  // save and leave: Да
  ASSERT_EQ(RunProgram(session), 0);
  EXPECT_EQ(ChecksRun(), 4u);
  EXPECT_EQ(Text(10, 35, 17), "До Свидания . . .");
  const std::string save = dir.Read("one.sav");
  ASSERT_EQ(save.size(), static_cast<size_t>(kGameRecordSize));
  EXPECT_EQ(std::memcmp(save.data(), &CurrentGame().record, kGameRecordSize), 0);
  PlayerRecord player = RosterRecord(dir.Read("PLAYER.DAT"), 1);
  EXPECT_EQ(std::string(player.name), CP("Иванов пётр"));
  EXPECT_EQ(player.savedFlag, 'Y');
  const double courseRevenue = CurrentGame().record.playerRecord.cumRevenue[0];
  EXPECT_GT(courseRevenue, 0);

  // Second run: the saved game comes back; leaving without saving files the
  // course in the history and only then removes the save.
  std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  OnSnap([] {
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 7);
    ExpectFiguresOfTheRecord();
  });
  OnSnap([] { EXPECT_EQ(Text(20, 28, 16), "ТЕКУЩИЙ КУРС -- "); });
  hl.Script(
      "wait 5 Right Down Enter Enter "  // load the saved game of the only player: Да
      "snap Esc Enter Enter "           // Esc puts the bar on leaving without saving: Да
      "snap Esc wait 2");               // the history with the course in play
  g_synced.clear();
  platform::Files().fsync = RecordingFsync;
  ASSERT_EQ(RunProgram(session), 0);
  platform::Files().fsync = platform::RealFiles().fsync;
  // The course's end makes the files written in place and the folder durable.
  const std::filesystem::path folder = std::filesystem::canonical(dir.path());
  for (const std::filesystem::path& p : {folder / "PLAYER.DAT", folder / "rnd.rnd", folder})
    EXPECT_NE(std::find(g_synced.begin(), g_synced.end(), p.string()), g_synced.end()) << p;
  EXPECT_EQ(ChecksRun(), 6u);
  EXPECT_EQ(Text(12, 33, 17), "До Свидания . . .");
  EXPECT_FALSE(FileExists("one.sav"));
  player = RosterRecord(dir.Read("PLAYER.DAT"), 1);
  EXPECT_EQ(player.savedFlag, 'N');
  const double inPlay = player.cumRevenue[0], mostRecent = player.cumRevenue[1];
  EXPECT_DOUBLE_EQ(mostRecent, courseRevenue);
  EXPECT_EQ(inPlay, 0);

  // Third run: the roster says "Нет" for the player.
  OnSnap([] {
    EXPECT_EQ(Text(6, 24, 11), "Иванов пётр");
    EXPECT_EQ(Text(6, 53, 3), "Нет");
  });
  hl.Script("wait 5 snap Esc Enter Enter");
  ASSERT_EQ(RunProgram(session), 0);
  EXPECT_EQ(ChecksRun(), 7u);
}

TEST_F(SessionTest, ASavedGameResumesWithTheDecisionsOfItsMonth) {
  WriteCourse();
  // Decisions of the month already made when the game is saved: cash spent on
  // a plant, a new technology budget.
  OnSnap([] {
    CurrentGame().record.cash = CurrentGame().record.bookCash - 150000;
    CurrentGame().record.reopenPaid = 150000;
    CurrentGame().record.techBudget = CurrentGame().record.techSpend + 1234;
  });
  hl.Script(
      "wait 5 Enter \"Иван\" Enter Right Enter Enter snap "
      "Down Down Down Down Down Down Enter Enter");
  ASSERT_EQ(RunProgram(session), 0);
  const std::string saved = dir.Read("one.sav");
  ASSERT_EQ(saved.size(), static_cast<size_t>(kGameRecordSize));

  // Loaded and saved again at once: the same game, byte for byte.
  std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  hl.Script("wait 5 Right Down Enter Enter Down Down Down Down Down Down Enter Enter");
  ASSERT_EQ(RunProgram(session), 0);
  EXPECT_EQ(ChecksRun(), 1u);
  EXPECT_TRUE(dir.Read("one.sav") == saved);
}
