#include <algorithm>
#include <cstring>

#include "data/game_record.h"
#include "data/roster.h"
#include "departments/departments.h"
#include "departments/operations_reports.h"
#include "departments/planning.h"
#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "platform/platform.h"
#include "sim/cash_forecast.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "ui/files.h"

namespace fuzz {
namespace {

namespace scan = platform::scan;

// The keys an input byte stands for: the menu and field keys and the
// characters typed into fields and questions.
constexpr platform::Key kKeys[] = {
    {scan::kEsc, 27},  {scan::kEnter, 13},    {scan::kUp, 0},   {scan::kDown, 0},
    {scan::kLeft, 0},  {scan::kRight, 0},     {scan::kHome, 0}, {scan::kEnd, 0},
    {scan::kTab, 9},   {scan::kBackspace, 8}, {scan::kBang, '!'}, {0, '0'},
    {0, '1'},          {0, '5'},              {0, '9'},         {0, '-'},
    {0, '.'},          {0, ' '},              {0, 'Y'},         {0, 'N'},
    {0, 0x84},         {0, 0x8D},  // Д and Н in code page 866
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

void Show(platform::Headless& hl, void (*screen)(), const uint8_t* keys, size_t count) {
  for (size_t i = 0; i < count; ++i) hl.PushKey(kKeys[keys[i] % kKeyCount]);
  // Enough Esc to leave any nesting of menus and dialogs (and seven schedules).
  for (int i = 0; i < 10; ++i) hl.PushKey({scan::kEsc, 27});
  try {
    screen();
  } catch (const platform::ScriptExhausted&) {
  } catch (const platform::ProgramExit&) {
  }
  while (hl.KeysLeft()) {
    platform::Key ignored;
    hl.ReadKey(ignored, 1);
  }
}

void (*const kScreens[])() = {
    FinanceDepartment,
    PurchasingDepartment,
    ProductionDepartment,
    EngineeringDepartment,
    QualityDepartment,
    ResearchDepartment,
    SalesDepartment,
    SchedulesMenu,
    [] {
      for (int item = 0; item < 7; ++item) ShowSchedule(item);
    },
    ShowShortages,
    ShowLabourUtilisation,
    ShowCostAnalysis,
    PlanningTable,
};

}  // namespace

int Screens(const uint8_t* data, size_t size) {
  platform::Headless& hl = FreshRun();
  ::Roster roster;
  OpenRoster(roster);
  std::strcpy(g_game.playerRecord.name, "FUZZ");
  g_game.playerRecord.savedFlag = 'Y';
  PutPlayer(1);
  roster.savedFlag[1] = 'Y';
  const size_t saveSize = std::min<size_t>(size, kGameRecordSize);
  WriteFile("one.sav", data, saveSize);
  const bool loaded = LoadSavedGame(roster, 1);
  RFILECloseAll();
  if (!loaded) return 0;
  ResetSimRunState();
  StartWorkingValues();
  RecomputeCashForecast();

  // The keys are shared out over the screens in turn.
  const uint8_t* keys = data + saveSize;
  const size_t keyCount = size - saveSize;
  constexpr size_t kScreenCount = sizeof kScreens / sizeof kScreens[0];
  const size_t each = (keyCount + kScreenCount - 1) / kScreenCount;
  for (size_t i = 0; i < kScreenCount; ++i) {
    const size_t from = std::min(keyCount, i * each);
    Show(hl, kScreens[i], keys + from, std::min(keyCount - from, each));
  }
  return 0;
}

}  // namespace fuzz
