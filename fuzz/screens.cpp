/*
 * Loads the front of the input as a saved game and runs the game's screens one after another on
 * it, with the remaining bytes as key presses. Screens divides those bytes among the entries of
 * kScreens, and Show queues each share, followed by enough Esc keys to get out, before it calls
 * the screen. The game is not reset in between, so what one screen changes is seen by the next. An
 * input that the loader refuses ends the run before any screen is shown.
 */
#include <algorithm>

#include "data/game_record.h"
#include "data/record_file.h"
#include "departments/departments.h"
#include "departments/planning.h"
#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "platform/platform.h"
#include "reports/history.h"
#include "reports/operations_reports.h"
#include "reports/reports.h"
#include "shell/main_screen.h"
#include "sim/cash_forecast.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "views/descriptions.h"
#include "views/forecast.h"
#include "views/graphs.h"
#include "views/memos.h"
#include "views/text_files.h"

namespace fuzz {
namespace {

namespace scan = platform::scan;

// The keys an input byte stands for: the menu and field keys and the
// characters typed into fields and questions.
constexpr platform::Key kKeys[] = {
    {scan::kEsc, 27},   {scan::kEnter, 13},
    {scan::kUp, 0},     {scan::kDown, 0},
    {scan::kLeft, 0},   {scan::kRight, 0},
    {scan::kHome, 0},   {scan::kEnd, 0},
    {scan::kTab, 9},    {scan::kBackspace, 8},
    {scan::kBang, '!'}, {0, '0'},
    {0, '1'},           {0, '5'},
    {0, '9'},           {0, '-'},
    {0, '.'},           {0, ' '},
    {0, 'Y'},           {0, 'N'},
    {0, 0x84},          {0, 0x8D},  // Д and Н in code page 866
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

struct Screen {
  void (*show)();
  int escapes;  // enough to leave any nesting of its menus, dialogs and pages
};

// Each byte picks a key by its remainder, so no value is wasted: with 22 keys, byte 24 gives entry
// 2, the up arrow. Running out of keys and leaving the program are both normal ends of a screen.
void Show(platform::Headless& hl, const Screen& screen, const uint8_t* keys, size_t count) {
  for (size_t i = 0; i < count; ++i) hl.PushKey(kKeys[keys[i] % kKeyCount]);
  for (int i = 0; i < screen.escapes; ++i) hl.PushKey({scan::kEsc, 27});
  try {
    screen.show();
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramExit&) {
  }
  // Keys the screen did not take are drained, or they would drive the next screen.
  while (hl.KeysLeft()) {
    platform::Key ignored;
    hl.ReadKey(ignored, 1);
  }
}

// The position in this table and its length decide which input bytes reach a screen, so adding or
// moving an entry changes what existing inputs do.
const Screen kScreens[] = {
    {[] {
       MainCommand last = MainCommand::NextMonth;
       ShowMainScreen(true, 1, UrgentMemoQueued(), last);
     }, 10},
    {FinanceDepartment, 10},
    {PurchasingDepartment, 10},
    {ProductionDepartment, 10},
    {EngineeringDepartment, 10},
    {QualityDepartment, 10},
    {ResearchDepartment, 10},
    {SalesDepartment, 10},
    {SchedulesMenu, 10},
    {[] {
       for (int item = 0; item < 7; ++item) ShowSchedule(item);
     },
     20},
    {ShowShortages, 10},
    {ShowLabourUtilisation, 10},
    {ShowCostAnalysis, 10},
    {PlanningTable, 10},
    {ShowMemoList, 60},
    {[] {
       for (int memo = 0; memo < memo::kCount; ++memo) ShowMemo(memo);
     },
     120},
    {ShowDescriptions, 60},
    {ShowGraphsMenu, 10},
    {[] {
       for (int s = 0; s < series::kCount; ++s) ShowGraph(s, (s * 7) % series::kCount);
     },
     120},
    {ShowDemandForecast, 10},
    {ReportsMenu, 20},
    {ShowIncomeStatement, 10},
    {ShowBalanceSheet, 10},
    {ShowCashFlowReport, 10},
    {ShowOverheadAnalysis, 10},
    {ShowQuarterlySummary, 20},
    {[] { ShowPlayerHistory(true); }, 10},
};

}  // namespace

int Screens(const uint8_t* data, size_t size) {
  platform::Headless& hl = FreshRun();
  // An input no longer than a game record leaves no keys, and the screens then get only their Esc
  // keys.
  const size_t saveSize = std::min<size_t>(size, kGameRecordSize);
  if (!LoadAsSavedGame(data, saveSize)) return 0;
  // The session's start of a loaded game: it keeps its working values.
  StartCourse(CurrentGame());
  RecomputeCashForecast(CurrentGame());
  OpenTextFiles();

  // The keys are shared out over the screens in turn.
  const uint8_t* keys = data + saveSize;
  const size_t keyCount = size - saveSize;
  constexpr size_t kScreenCount = sizeof kScreens / sizeof kScreens[0];
  // Rounded up so that no key is left over. For 60 keys and 27 screens each share is 3: the first
  // 20 screens use them all, and the clamping below gives the others none.
  const size_t each = (keyCount + kScreenCount - 1) / kScreenCount;
  for (size_t i = 0; i < kScreenCount; ++i) {
    const size_t from = std::min(keyCount, i * each);
    Show(hl, kScreens[i], keys + from, std::min(keyCount - from, each));
  }
  RFILECloseAll();
  return 0;
}

}  // namespace fuzz
