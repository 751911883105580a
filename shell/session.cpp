#include "shell/session.h"

#include <array>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "data/game_record.h"
#include "data/pace.h"
#include "data/roster.h"
#include "departments/departments.h"
#include "departments/planning.h"
#include "platform/cp866.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/real_clock.h"
#include "platform/stop_signals.h"
#include "records/recorder.h"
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

// The game as it stands becomes the player's saved game, written as saving
// writes it (the save file replaced whole, then the roster's "Да"): after the
// warm-up of a new game, after every month and when a signal ends the
// program, so that a game in play is never lost to an interruption. A course
// never goes back: the save always holds its latest month.
void KeepGame(Game& game) {
  if (!SaveGame(game.record)) ShowError(CP(" Не удалось записать игру на диск. "));
}

// The moment after every month: first the course record, then the save. A
// program ended between the two leaves the save one month behind its record,
// which the recorder takes back to the save's month (no second record of the
// course); the other order would leave the month out of the record.
// A course record that cannot be written is left aside and play goes on; the
// player is told once, since the instructor grades from that record.
void TellRecordFailure(course::Recorder& record) {
  if (record.TakeNewFailure())
    ShowError(CP(" Ход курса не записан в папку courses (место на диске?); игра идет дальше. "));
}

void MonthDone(Game& game, course::Recorder& record) {
  record.MonthDone(game.record, std::time(nullptr));
  TellRecordFailure(record);
  KeepGame(game);
}

// Advances the month and shows what the environment asks for after it; true
// if anything was shown.
bool NextMonth(Game& game, course::Recorder& record) {
  AdvanceMonth(game);
  MonthDone(game, record);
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

// Whether the class's pace lets the game play one more month; when it does
// not, the warning window says why and nothing else happens.
bool PaceAllowsNextMonth(const Game& game) {
  const pace::Read read = pace::ReadFrom(".");
  const int played = game.record.monthCounter - game.record.startMonth;
  if (read.state == pace::State::None) return true;
  if (read.state == pace::State::Set && pace::Allows(read.pace, played, std::time(nullptr)))
    return true;
  std::array<std::string, 4> lines;
  if (read.state == pace::State::Unreadable) {
    lines = {CP("Файл темпа игры pace.txt не читается."), CP("Переход к следующему месяцу закрыт,"),
             CP("пока преподаватель не исправит его."), ""};
  } else {
    lines[0] = CP("Преподаватель разрешил сыграть ") + std::to_string(read.pace.months) +
               CP(" мес. курса.");
    lines[1] = CP("Переход к следующему месяцу пока закрыт.");
    if (read.pace.until) {
      lines[2] = CP("Ограничение снимается ") +
                 platform::LocalTimeText(*read.pace.until, "%d.%m.%Y %H:%M") + ".";
    }
    lines[3] = CP("Решения этого месяца можно менять.");
  }
  ShowWarningWindow(CP("    *** ОГРАНИЧЕНИЕ ТЕМПА ИГРЫ ***"), lines);
  return false;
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
  return true;
}

// How the course ends when FinishCourse is called: its last month played,
// the bank, or the player leaving without saving.
course::Status CourseEnding(Game& game) {
  switch (CourseStatusNow(game)) {
    case CourseStatus::Over:
      return course::Status::Over;
    case CourseStatus::Bankrupt:
      return course::Status::Bankrupt;
    case CourseStatus::Running:
      break;
  }
  return course::Status::Quit;
}

// Game text of a path, cut at its start to fit the width.
std::string PathText(const std::string& utf8, size_t width) {
  std::string text = CP(utf8);
  return text.size() > width ? "..." + text.substr(text.size() - (width - 3)) : text;
}

// Where the course report was written, before the goodbye: a window for up
// to 15 seconds (a key ends it early).
void ShowCourseReportName(const std::string& report) {
  ClearScreen(Colour(role::Background));
  const int text = Colour(role::Text), value = Colour(role::Value);
  DrawFrame(0, Colour(role::Frame), 9, 3, 15, 78);
  if (report.empty()) {
    PrintAt(12, 5, CP("Отчет о курсе записать не удалось."), text);
  } else {
    PrintAt(10, 5, CP("Отчет о курсе записан в файл"), text);
    PrintAt(11, 5, PathText(report, 72), value);
    PrintAt(12, 5, CP("в папке игры"), text);
    PrintAt(13, 5, PathText(platform::CurrentFolder(), 72), value);
    PrintAt(14, 5, CP("Его можно открыть в любом браузере и распечатать."), text);
  }
  WaitSeconds(15);
}

// How the months of a session came to an end.
enum class SessionEnd { Saved, CourseFinished };

// The main screen and its commands until the game is saved or the course ends.
SessionEnd PlayMonths(Game& game, course::Recorder& record) {
  bool urgent = true;
  bool firstDisplay = true;
  // The once-only notices of the main screen (credit warnings, bankruptcy, the
  // course ending soon) come with display 1; the count starts again after every
  // month so that they show right after the month that brings them.
  int displayCount = 0;
  MainCommand lastResult = MainCommand::NextMonth;
  // The last command carried out (Redraw never stored): anything but the next
  // month leaves pages of its own on the screen.
  MainCommand lastCommand = MainCommand::NextMonth;
  // The end-of-month displays leave their own pages on the screen: the main
  // screen after them is drawn whole, not only its figures.
  bool shownAfterMonth = false;
  for (;;) {
    const bool redraw = lastCommand != MainCommand::NextMonth || firstDisplay ||
                        lastResult == MainCommand::Redraw || shownAfterMonth ||
                        (game.record.monthCounter - 1) % 12 == 0;
    firstDisplay = false;
    shownAfterMonth = false;
    ++displayCount;
    const MainCommand result = ShowMainScreen(redraw, displayCount, urgent, lastCommand);
    if (result != MainCommand::Redraw) lastCommand = result;
    lastResult = result;
    switch (result) {
      case MainCommand::NextMonth:
        if (!PaceAllowsNextMonth(game)) break;
        shownAfterMonth = NextMonth(game, record);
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
        if (SaveAndLeave(game)) return SessionEnd::Saved;
        break;
      case MainCommand::LeaveUnsaved:
        if (AskYesNo(19, 37)) {
          ShowPlayerHistory(true);
          return SessionEnd::CourseFinished;
        }
        break;
      case MainCommand::CourseOver:
        return SessionEnd::CourseFinished;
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

}  // namespace

void RunSession(Game& game, const std::string& environment) {
  OpenTextFiles();
  const bool newGame = game.record.monthCounter == 0;
  // A new game as generated: where the record says the course began.
  std::optional<course::Origin> origin;
  if (newGame)
    origin = course::Origin{course::ImageOf(game.record), game.random.State(), game.classSeed};
  StartCourse(game, ShowWarmUpHistory);
  // The course record begins once the warm-up is done; a loaded game finds the
  // record it continues.
  course::Recorder record;
  record.Begin(".", game.record, newGame, newGame ? environment : std::string(),
               std::time(nullptr), origin);
  TellRecordFailure(record);
  // The course summary sums the record's exact figures of the months played.
  SetMonthFigures([&record](int month, double& revenue, double& profit) {
    if (!record.active()) return false;
    for (const course::Month& e : record.course().months)
      if (e.month == month) {
        revenue = e.revenue;
        profit = e.profit;
        return true;
      }
    return false;
  });
  struct Forget {
    ~Forget() { SetMonthFigures(nullptr); }
  } forget;
  if (newGame) KeepGame(game);

  SessionEnd end;
  try {
    end = PlayMonths(game, record);
  } catch (const platform::Interrupted&) {
    // SIGHUP, SIGTERM or SIGINT at a wait for a key: the game as it stands,
    // decisions of the month included, is kept before the program ends.
    KeepGame(game);
    CloseTextFiles();
    throw;
  }
  if (end == SessionEnd::CourseFinished) FinishCourse(game, record);
  CloseTextFiles();
}

void FinishCourse(Game& game, course::Recorder& record) {
  ShowWorkingMessage(26, 53, CP("Обновление списка игроков..."));
  // The course is filed in the roster (history moved down, "Нет"), and only
  // then is its save removed and its record closed: a program ended on the
  // way leaves either the game to resume or the course filed, never both.
  const course::Status ending = CourseEnding(game);
  const auto atEnd = std::make_unique<GameRecord>(game.record);
  ShiftPlayerHistory(game.record);
  const bool filed = FileFinishedCourse(game.record);
  std::string report;
  if (filed)
    report = record.Finish(*atEnd, ending, std::time(nullptr));
  else
    game.record.playerRecord = atEnd->playerRecord;
  CloseTextFiles();
  SyncCourseFiles();
  if (filed)
    ShowCourseReportName(report);
  else
    ShowError(CP(" Не удалось записать список игроков: курс остался в игре. "));
  ClearScreen(Colour(role::Background));
  PrintAt(12, 33, CP("До Свидания . . ."), Colour(role::Text));
  WaitSeconds(2);
  SetCursor(17, 1);
  platform::EndProgram(0);
}
