#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/game_record.h"
#include "data/series.h"
#include "reports/history.h"
#include "sim/game.h"
#include "tests/session/session_fixture.h"
#include "ui/colours.h"

using testkit::Text;

namespace {

// A company in the middle of a course: month 10 of 4..39.
void MiddleOfCourse() {
  // Wiping the record keeps one table row from leaking into the next.
  std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  // An empty memo slot is -1, so the zeros left by the wipe would not do.
  for (int i = 0; i < 20; ++i) CurrentGame().record.memoQueue[i] = -1;
  // Month 10 is past the warm-up and far enough from the end at 39 to raise no warning by itself.
  // With base year 1996 it is shown as October 96.
  CurrentGame().record.monthCounter = 10;
  CurrentGame().record.baseYear = 1996;
  CurrentGame().record.startMonth = 4;
  CurrentGame().record.endMonth = 39;
}

}  // namespace

class MainScreen : public SessionTest {
 protected:
  MainCommand last = MainCommand::NextMonth;  // the session's last command
};

TEST_F(MainScreen, Figures) {
  struct Case {
    double creditLimit, loans, projected;
    const char* unused;
    const char* forecast;
  } cases[] = {
      {500000, 200000, 12345, "$300,000", "+$12,345"},
      {100000, 250000, -9876, "$0", "-$9,876"},  // loans above the limit: no unused credit
  };
  for (const Case& c : cases) {
    MiddleOfCourse();
    CurrentGame().record.creditLimit = c.creditLimit;
    CurrentGame().record.loans = c.loans;
    CurrentGame().record.projectedCashFlow = c.projected;
    CurrentGame().record.revenue = 1234567;
    SetHist(CurrentGame().record, series::unitsSoldHistory, 9, 4321);
    hl.Script("Enter");
    EXPECT_EQ(ShowMainScreen(true, 1, true, last), MainCommand::NextMonth);
    const std::string unused = c.unused, forecast = c.forecast;
    EXPECT_EQ(Text(17, 16 - static_cast<int>(unused.size()), static_cast<int>(unused.size())),
              unused);
    EXPECT_EQ(Text(20, 16 - static_cast<int>(forecast.size()), static_cast<int>(forecast.size())),
              forecast);
    EXPECT_EQ(Text(5, 6, 10), "$1,234,567");
    EXPECT_EQ(Text(23, 11, 5), "4,321");
    EXPECT_EQ(Text(2, 9, 6), "ОКТ 96");
  }
}

TEST_F(MainScreen, OrdersBoxAndUrgentNotice) {
  struct Case {
    double repeat, lost;
    int memo;
    bool urgentPending;
    bool box, notice;
  } cases[] = {
      {0, 0, 3, true, false, true},    // lost orders memo: urgent
      {12, 0, 4, true, true, false},   // repeat orders memo: not urgent
      {0, 7, 3, false, true, false},   // the memo list was opened this session
      {0, 0, -1, true, false, false},  // nothing queued
  };
  for (const Case& c : cases) {
    MiddleOfCourse();
    CurrentGame().record.repeatOrders = c.repeat;
    CurrentGame().record.lostOrders = c.lost;
    CurrentGame().record.memoQueue[0] = static_cast<int16_t>(c.memo);
    hl.Script("Enter");
    ShowMainScreen(true, 1, c.urgentPending, last);
    EXPECT_EQ(Text(22, 25, 18) == "Повторные заказы: ", c.box) << c.repeat << " " << c.lost;
    EXPECT_EQ(Text(17, 41, 18) == "-►СРОЧНАЯ СВОДКА◄-", c.notice) << c.memo;
    if (c.notice) {
      EXPECT_EQ(testkit::Bg(17, 41), Colour(role::Background) + 8);  // the arrows blink
    }
  }
  // A refresh takes away a box and a notice that are no longer wanted.
  MiddleOfCourse();
  CurrentGame().record.lostOrders = 5;
  CurrentGame().record.memoQueue[0] = 3;
  hl.Script("Enter");
  ShowMainScreen(true, 1, true, last);
  EXPECT_EQ(Text(22, 52, 20), "Потерянные заказы: 5");
  CurrentGame().record.lostOrders = 0;
  hl.Script("Enter");
  ShowMainScreen(false, 2, false, last);
  EXPECT_EQ(Text(21, 23, 54), std::string(54, ' '));
  EXPECT_EQ(Text(17, 41, 18), std::string(18, ' '));
}

TEST_F(MainScreen, WarningsOnlyOnTheFirstDisplay) {
  struct Case {
    int crisis, month, display;
    const char* title;  // nullptr: no warning
  } cases[] = {
      {1, 10, 1, "*** ПРЕДУПРЕЖДЕНИЕ О ПРЕВЫШЕНИИ КРЕДИТА ***"},
      {2, 10, 1, "*ВТОРОЕ ПРЕДУПРЕЖДЕНИЕ О ПРЕВЫШЕНИИ КРЕДИТА*"},
      {2, 10, 2, nullptr},
      {1, 3, 1, nullptr},  // still in the warm-up months
      {0, 37, 1, " *** ПРЕДУПРЕЖДЕНИЕ ОБ ОКОНЧАНИИ КУРСА ***"},
      {0, 37, 3, nullptr},
  };
  for (const Case& c : cases) {
    MiddleOfCourse();
    CurrentGame().record.crisisMonths = static_cast<int16_t>(c.crisis);
    CurrentGame().record.monthCounter = static_cast<int16_t>(c.month);
    CurrentGame().record.overdraftRate = 0.025;
    std::string title = "(none)";
    std::string rate;
    if (c.title) {
      OnSnap([&] {
        title = Text(12, 28, 44);
        rate = c.crisis == 1 ? Text(15, 56, 4) : Text(17, 37, 4);
      });
    }
    hl.Script(c.title ? "snap Esc Enter" : "Enter");
    EXPECT_EQ(ShowMainScreen(true, c.display, true, last), MainCommand::NextMonth);
    if (c.title == nullptr) continue;
    EXPECT_EQ(title.substr(0, std::string(c.title).size()), c.title);
    if (c.crisis) {
      EXPECT_EQ(rate, "2.5%");
    }
    EXPECT_EQ(Text(11, 26, 6), "Отчеты");  // the window gave the screen back
  }
}

// The rate fills the blanks its line leaves: below 10% as the game always
// showed it, a rate of 10% or more with its digits, the words around it kept.
TEST_F(MainScreen, TheOverdraftRateFitsItsWarningLines) {
  const struct {
    double rate;
    const char* shown;  // the six blank columns (56..61 of warning 1, 37..42 of warning 2)
  } cases[] = {
      {0.025, "2.5%  "}, {0.0996, "10.0% "}, {0.10, "10.0% "}, {0.125, "12.5% "}, {1.5, " 150% "},
  };
  for (const auto& c : cases) {
    for (int crisis : {1, 2}) {
      MiddleOfCourse();
      CurrentGame().record.crisisMonths = static_cast<int16_t>(crisis);
      CurrentGame().record.overdraftRate = c.rate;
      std::string line;
      OnSnap([&] { line = crisis == 1 ? Text(15, 56, 8) : Text(17, 37, 8); });
      hl.Script("snap Esc Enter");
      ShowMainScreen(true, 1, true, last);
      EXPECT_EQ(line, std::string(c.shown) + "от") << c.rate << " " << crisis;
    }
  }
}

TEST_F(MainScreen, EscMovesTheBarToLeavingAndBangAsksForARedraw) {
  MiddleOfCourse();
  hl.Script("Down Down Esc Enter");
  last = MainCommand::Finance;
  EXPECT_EQ(ShowMainScreen(true, 1, true, last), MainCommand::LeaveUnsaved);
  EXPECT_EQ(last, MainCommand::LeaveUnsaved);
  EXPECT_EQ(testkit::Bg(8, 25), Colour(role::Background));  // the bar left "Описания"
  hl.Script("\"!\"");
  EXPECT_EQ(ShowMainScreen(true, 2, true, last), MainCommand::Redraw);
  EXPECT_EQ(last, MainCommand::NextMonth);
}

TEST_F(MainScreen, PlayerHistoryRows) {
  struct Case {
    double revenue[8];
    bool current;
    // Element k of revenue belongs to row 8 + k, and element 0, the current course, has no row
    // here. In the second case 10, 20 and 30 fill rows 9 to 11, and the zero at element 4 ends the
    // list before the 40. In the third, element 1 is zero but keeps row 9, so the list still
    // reaches row 11.
    int lastRow;  // the last row with a course; rows below it stay empty
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, false, 9},      // a new player: one row of zeros
      {{5, 10, 20, 30, 0, 40, 0, 0}, true, 11},  // three courses; the zero one hides the rest
      {{0, 0, 20, 30, 0, 0, 0, 0}, false, 11},   // the most recent always shows
  };
  for (const Case& c : cases) {
    MiddleOfCourse();
    std::strcpy(CurrentGame().record.playerRecord.name, "PETROV");
    for (int k = 0; k < 8; ++k)
      CurrentGame().record.playerRecord.cumRevenue[k] = c.revenue[k] * 1000;
    hl.Script("Esc");
    ShowPlayerHistory(c.current);
    for (int row = 9; row <= 15; ++row) {
      // Only revenue is filled in, so a row that is shown reads 0.0% here, which serves as the
      // sign that it was drawn.
      EXPECT_EQ(Text(row, 45, 6) == "  0.0%", row <= c.lastRow) << "row " << row;
    }
    EXPECT_EQ(Text(20, 28, 16) == "ТЕКУЩИЙ КУРС -- ", c.current);
    EXPECT_EQ(Text(3, 38, 6), "PETROV");
  }
}
