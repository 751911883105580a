#include "shell/session.h"

#include "data/game_record.h"
#include "data/roster.h"
#include "departments/departments.h"
#include "departments/planning.h"
#include "platform/cp866.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "reports/history.h"
#include "reports/operations_reports.h"
#include "reports/reports.h"
#include "shell/main_screen.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "ui/colours.h"
#include "ui/keyboard.h"
#include "ui/message_windows.h"
#include "ui/screen.h"
#include "views/graphs.h"
#include "views/memos.h"
#include "views/text_files.h"

namespace {

void ShowWarmUpHistory() { ShowPlayerHistory(true); }

// Advances the month and shows what the environment asks for after it; true
// if anything was shown.
bool NextMonth(Game& game) {
  AdvanceMonth(game);
  EndOfMonthActions actions;
  actions.isUrgent = MemoIsUrgent;
  actions.showMemo = ShowMemo;
  actions.showDemandGraph = [] {
    ShowGraph(series::marketDemandHistory, series::competitorPriceHistory);
  };
  actions.showStatements = [] {
    ShowIncomeStatement();
    ShowBalanceSheet();
  };
  actions.showCostReports = [] {
    ShowCostAnalysis();
    ShowLabourUtilisation();
  };
  actions.showShortages = ShowShortages;
  return EndOfMonthDisplays(game, actions);
}

// True when the game has been written and the session is over.
bool SaveAndLeave(Game& game) {
  if (platform::FreeSpace(0) < kGameRecordSize) {
    ShowError(CP(" Нет места на диске для сохранения игры. "));
    return false;
  }
  if (!AskYesNo(19, 37)) return false;
  ShowWorkingMessage(26, 45, CP("Сохранение игры...."));
  if (!SaveGame(game.record)) {
    // Nothing was replaced: the old save file and the roster are as they were,
    // and the game goes on so that the player can try again.
    ShowError(CP(" Не удалось записать игру на диск. "));
    return false;
  }
  CloseTextFiles();
  return true;
}

}  // namespace

void RunSession(Game& game) {
  OpenTextFiles();
  StartCourse(game, ShowWarmUpHistory);

  bool running = true;
  bool urgent = true;
  bool firstDisplay = true;
  // The once-only notices of the main screen (credit warnings, bankruptcy, the
  // course ending soon) come with display 1; the count starts again after every
  // month so that they show right after the month that brings them.
  int displayCount = 0;
  MainCommand lastResult = MainCommand::NextMonth;
  // The end-of-month displays leave their own pages on the screen: the main
  // screen after them is drawn whole, not only its figures.
  bool shownAfterMonth = false;
  while (running) {
    const bool redraw = g_lastCommand != MainCommand::NextMonth || firstDisplay ||
                        lastResult == MainCommand::Redraw || shownAfterMonth ||
                        (game.record.monthCounter - 1) % 12 == 0;
    firstDisplay = false;
    shownAfterMonth = false;
    ++displayCount;
    const MainCommand result = ShowMainScreen(redraw, displayCount, urgent);
    if (result != MainCommand::Redraw) g_lastCommand = result;
    lastResult = result;
    switch (result) {
      case MainCommand::NextMonth:
        shownAfterMonth = NextMonth(game);
        displayCount = 0;
        break;
      case MainCommand::Memos:
        ShowMemoList();
        urgent = false;
        break;
      case MainCommand::Descriptions:
        PlanningTools(1);
        break;
      case MainCommand::Graphs:
        ShowGraphsMenu();
        break;
      case MainCommand::PlanningTable:
        PlanningTools(0);
        break;
      case MainCommand::Reports:
        ReportsMenu();
        break;
      case MainCommand::SaveAndLeave:
        if (SaveAndLeave(game)) running = false;
        break;
      case MainCommand::LeaveUnsaved:
        if (AskYesNo(19, 37)) {
          ShowPlayerHistory(true);
          FinishCourse(game);
        }
        break;
      case MainCommand::CourseOver:
        FinishCourse(game);
      case MainCommand::Finance:
        FinanceDepartment();
        break;
      case MainCommand::Purchasing:
        PurchasingDepartment();
        break;
      case MainCommand::Production:
        ProductionDepartment();
        break;
      case MainCommand::Engineering:
        EngineeringDepartment();
        break;
      case MainCommand::Quality:
        QualityDepartment();
        break;
      case MainCommand::Research:
        ResearchDepartment();
        break;
      case MainCommand::Sales:
        SalesDepartment();
        break;
      case MainCommand::Redraw:
        // The key that repairs a display garbled by another program's output.
        RepaintDisplay();
        break;
    }
  }
}

void FinishCourse(Game& game) {
  ShowWorkingMessage(26, 53, CP("Обновление списка игроков..."));
  ShiftPlayerHistory(game.record);
  PutRosterRecord(game.record);
  CloseTextFiles();
  SyncCourseFiles();
  ClearScreen(Colour(role::Background));
  PrintAt(12, 33, CP("До Свидания . . ."), Colour(role::Text));
  WaitSeconds(2);
  SetCursor(17, 1);
  platform::EndProgram(0);
}
