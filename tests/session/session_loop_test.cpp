/*
 * Plays whole sessions from scripted key presses and checks the screen, the game record and the
 * saved files at chosen moments. NewGame builds a course and a roster in the test folder, OnSnap
 * queues checks, and Run feeds the script to RunSession, where each `snap` word runs the next
 * queued check. Checks therefore have to be queued before Run and in the order of the snaps.
 * Several tests also compare ChecksRun with the number queued, so that a script that ends early
 * cannot pass unnoticed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "platform/cp866.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "records/collection.h"
#include "records/recorder.h"
#include "shell/session.h"
#include "sim/game.h"
#include "sim/month.h"
#include "tests/session/session_fixture.h"
#include "ui/screen.h"
#include "views/environment_chooser.h"

using testkit::Text;

namespace {

// A cell that only a full redraw of the main screen clears.
void Mark() { PrintAt(24, 40, "#", 7); }
bool Marked() { return Text(24, 40, 1) == "#"; }
bool MainScreenShown() { return Text(2, 44, 12) == "ГЛАВНОЕ МЕНЮ"; }

class SessionLoop : public SessionTest {
 protected:
  // A new game of the test course for player 1, ready for the session.
  void NewGame(const std::vector<std::pair<int, std::string>>& changes) {
    WriteCourse(changes);
    // Nine zeroed records, with byte 24 of each set to 'N' for slot 1 and to a blank, the mark of
    // an empty slot, for the others. The zero fill also ends the four-letter name copied in
    // without its terminator.
    std::string roster(9 * kPlayerRecordSize, '\0');
    for (int k = 0; k < 9; ++k) roster[k * kPlayerRecordSize + 24] = k == 0 ? 'N' : ' ';
    std::memcpy(roster.data(), "ANNA", 4);
    dir.Write("PLAYER.DAT", roster);
    LoadEnvironment("TEST.ENV");
    GenerateNewGame(CurrentGame().record, CurrentGame().random);
    // The player's fields are set after loading and generation, which work on the same record, so
    // these values are the ones the session starts with. Five bytes take the terminator along.
    std::memcpy(CurrentGame().record.playerRecord.name, "ANNA", 5);
    CurrentGame().record.playerRecord.savedFlag = 'N';
    CurrentGame().record.playerIndex = 1;
  }
  // Runs the session; the exit code of its end, or -1 when it returned (saved).
  int Run(const std::string& script) {
    hl.Script(script);
    // The end of the program arrives as an exception, so the test process lives on and can look at
    // the last screen and the files.
    try {
      RunSession(CurrentGame());
    } catch (const platform::ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
};

}  // namespace

TEST_F(SessionLoop, RedrawRule) {
  // Starting at month 11 puts a year's end within two Enters: the first brings the counter to 12,
  // still December, the second to 13, the first month of the next year.
  NewGame({{5, "11"}});  // play starts at month 11
  OnSnap([] {
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 11);
    Mark();
  });
  OnSnap([] {
    EXPECT_TRUE(Marked()) << "after a month only the figures are refreshed";
    EXPECT_EQ(Text(2, 9, 6), "ДЕК 96");
  });
  OnSnap([] {
    EXPECT_FALSE(Marked()) << "the first month of a year is drawn whole";
    Mark();
  });
  OnSnap([] {
    EXPECT_FALSE(Marked()) << "'!' asks for a full redraw";
    Mark();
  });
  OnSnap([] {
    EXPECT_TRUE(Marked());
    Mark();
  });
  OnSnap([] { EXPECT_FALSE(Marked()) << "after any other command the screen is drawn whole"; });
  // The closing keys move the bar to leaving without saving, choose it, confirm it and close the
  // history, which is why the session ends with code 0 and not -1.
  EXPECT_EQ(Run("snap Enter snap Enter snap \"!\" snap Enter snap "
                "Down Down Down Down Down Enter Esc snap "  // the reports menu and back
                "Esc Enter Enter Esc wait 2"),              // leave without saving
            0);
  EXPECT_EQ(ChecksRun(), 6u);
}

TEST_F(SessionLoop, UrgentNoticeUntilTheMemoListIsOpened) {
  NewGame({});
  OnSnap([] {
    // The queue is changed while the main screen is already up, so the script sends '!' to have
    // the screen drawn again with the notice. The -1 ends the queue.
    CurrentGame().record.memoQueue[0] = 3;  // lost orders: urgent
    CurrentGame().record.memoQueue[1] = -1;
  });
  OnSnap([] { EXPECT_EQ(Text(17, 43, 14), "СРОЧНАЯ СВОДКА"); });
  // Down and Enter open the list, and the script leaves it again without opening the memo: seeing
  // the list is enough to blank the notice.
  OnSnap([] { EXPECT_EQ(Text(17, 43, 14), std::string(14, ' ')); });
  EXPECT_EQ(Run("snap \"!\" snap Down Enter Esc Esc Esc snap "
                "Esc Enter Enter Esc wait 2"),
            0);
  EXPECT_EQ(ChecksRun(), 3u);
}

TEST_F(SessionLoop, LeavingAnsweredNoChangesNothing) {
  NewGame({});
  OnSnap([] {
    EXPECT_TRUE(MainScreenShown());
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 4);
  });
  // Right moves the answer to "no" before the second Enter. The same leave command is then
  // confirmed, so the session ends normally.
  EXPECT_EQ(Run("Esc Enter Right Enter snap Esc Enter Enter Esc wait 2"), 0);
  EXPECT_EQ(ChecksRun(), 1u);
}

TEST_F(SessionLoop, LongWarmUpShowsTheHistoryEveryYear) {
  // A start at month 26 means a warm-up of 25 months, which holds two full years. The history
  // therefore appears twice, each time closed by Esc, before the main screen.
  NewGame({{5, "26"}});
  OnSnap([] { EXPECT_EQ(Text(20, 28, 16), "ТЕКУЩИЙ КУРС -- "); });
  OnSnap([] { EXPECT_EQ(Text(20, 28, 16), "ТЕКУЩИЙ КУРС -- "); });
  OnSnap([] {
    EXPECT_TRUE(MainScreenShown());
    EXPECT_EQ(int{CurrentGame().record.monthCounter}, 26);
  });
  EXPECT_EQ(Run("snap Esc snap Esc snap Esc Enter Enter Esc wait 2"), 0);
  EXPECT_EQ(ChecksRun(), 3u);
}

TEST_F(SessionLoop, FailedSaveKeepsThePlayerInTheGame) {
  NewGame({});
  platform::FileOps& files = platform::Files();
  const platform::FileOps real = files;
  // Writing starts to fail only once the main screen is shown, so whatever the session writes on
  // its way there still succeeds.
  OnSnap([&] { files.write = [](int, const void*, size_t) -> ssize_t { return -1; }; });
  OnSnap([&] {
    EXPECT_EQ(Text(21, 27, 27), "*** СООБЩЕНИЕ ОБ ОШИБКЕ ***");
    files = real;
  });
  OnSnap([] { EXPECT_TRUE(MainScreenShown()); });
  const int code =
      Run("snap Down Down Down Down Down Down Enter Enter snap wait 5 snap "
          "Down Down Down Down Down Down Enter Enter");
  // Restores the shared table even if the second check never ran; otherwise later tests in this
  // process would inherit the failing write.
  files = real;
  EXPECT_EQ(code, -1);  // the second save went through and the session returned
  EXPECT_EQ(ChecksRun(), 3u);
  EXPECT_EQ(dir.Read("one.sav").size(), static_cast<size_t>(kGameRecordSize));
}

TEST_F(SessionLoop, EndOfCourseAndBankruptcy) {
  struct Case {
    bool bankrupt;
    const char* subject;
    const char* script;
  } cases[] = {
      // Two months of play, then the summary of the course.
      {false, "Подведение итогов", "Enter Enter snap Esc wait 2"},
      // The first display: the warning, the history with the course, the memo.
      {true, "Банкротство", "Esc Esc snap Esc wait 2"},
  };
  for (const Case& c : cases) {
    NewGame({{5, "4"}, {6, "5"}});  // a two-month course
    // With the warm-up already played, the session meets the three crisis months on its first
    // display, and the script needs no Enter to play a month.
    if (c.bankrupt) {
      RunWarmUp(CurrentGame());
      CurrentGame().record.crisisMonths = 3;
    }
    std::string subject;
    // Screen cells are counted in CP866, one byte a letter: "Банкротство" is 11 cells but 22 bytes
    // in UTF-8.
    const int length = static_cast<int>(CP(c.subject).size());
    OnSnap([&] { subject = Text(7, 16, length); });
    EXPECT_EQ(Run(c.script), 0) << c.subject;
    EXPECT_EQ(subject, c.subject);
    EXPECT_EQ(Text(12, 33, 17), "До Свидания . . .");
    PlayerRecord after{};
    std::memcpy(&after, dir.Read("PLAYER.DAT").data(), sizeof after);
    // Ending a course moves its figures from entry 0, the course in play, to entry 1.
    const double inPlay = after.cumRevenue[0], mostRecent = after.cumRevenue[1];
    EXPECT_EQ(inPlay, 0);
    EXPECT_GT(mostRecent, 0) << "the course is the most recent one";
    // The course record says how the course ended, and the class table ranks
    // it among the finished courses under that word.
    const course::Collection all = course::Collect({dir.path()});
    ASSERT_EQ(all.courses.size(), 1u) << c.subject;
    const course::Status ended = c.bankrupt ? course::Status::Bankrupt : course::Status::Over;
    EXPECT_EQ(all.courses[0].course.header.status, ended) << c.subject;
    const auto ranked =
        course::Rank(all, {"", course::Progress::Finished}, course::Column::Profit, false);
    ASSERT_EQ(ranked.size(), 1u) << c.subject;
    EXPECT_EQ(course::CellText(*ranked[0], course::Column::Status), course::StatusName(ended));
    // Both cases share the folder, and without this the second would collect two courses.
    std::filesystem::remove_all(dir.path() + "/" + course::kCoursesFolder);
  }
}

TEST_F(SessionLoop, ThePaceHoldsTheNextMonthAndNothingElse) {
  const std::string title = "*** ОГРАНИЧЕНИЕ ТЕМПА ИГРЫ ***";
  struct Case {
    const char* pace;  // nullptr: no file
    int monthAfterTwo;
    const char* line3;  // the window's third line, or nullptr: no window
  } cases[] = {
      {nullptr, 6, nullptr},
      {"months 1\n", 5, "Решения этого месяца можно менять."},
      {"months 2\n", 6, nullptr},
      {"months 1\nuntil 2000-01-01\n", 6, nullptr},
      {"# set by the instructor\nmonths 1\nuntil 2999-01-01T09:30\n", 5,
       "Ограничение снимается 01.01.2999 09:30."},
      {"months 0\n", 4, "пока преподаватель не исправит его."},
      {"weeks 3\n", 4, "пока преподаватель не исправит его."},
  };
  // Nothing deletes pace.txt between cases, so the case without a file has to come first; each
  // later one overwrites the file. Play starts at month 4, so two free months give 6, one gives 5
  // and none gives 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pace ? c.pace : "(none)");
    NewGame({});
    if (c.pace) dir.Write("pace.txt", c.pace);
    int month = 0;
    std::string shownTitle, line3, line4;
    OnSnap([&] {
      month = CurrentGame().record.monthCounter;
      shownTitle = Text(12, 32, static_cast<int>(CP(title).size()));
      line3 = Text(16, 28, 40);
      line4 = Text(17, 28, 40);
    });
    bool backOnMain = false;
    int monthAfterWindow = 0;
    OnSnap([&] {
      backOnMain = MainScreenShown();
      monthAfterWindow = CurrentGame().record.monthCounter;
    });
    // One script serves both outcomes: where no window is open, the first Esc only moves the bar
    // on the main screen.
    EXPECT_EQ(Run("Enter Enter snap Esc snap Esc Enter Enter Esc wait 2"), 0);
    EXPECT_EQ(month, c.monthAfterTwo);
    EXPECT_EQ(monthAfterWindow, c.monthAfterTwo) << "closing the window changes nothing";
    EXPECT_TRUE(backOnMain);
    if (c.line3) {
      EXPECT_EQ(shownTitle, title);
      // The expected text may stand in row 16 or in the row below, depending on the message.
      const std::string shown = line3.find(c.line3) == 0 ? line3 : line4;
      EXPECT_EQ(shown.substr(0, std::string(c.line3).size()), c.line3);
    } else {
      EXPECT_NE(shownTitle, title);
    }
    if (c.pace) {
      EXPECT_EQ(dir.Read("pace.txt"), c.pace) << "the game never writes the pace";
    }
  }
}
