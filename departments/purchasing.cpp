// Purchasing: stocks, their reserve levels and the search for new suppliers.
#include <iterator>

#include "data/game_record.h"
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/forecast.h"
#include "views/graphs.h"

namespace {

int16_t g_purchasingPosition;
int16_t g_reserveItemPosition;  // item chosen in the reserve dialog
int16_t g_reserveStepPosition;  // "Увеличить" or "Уменьшить"

// Index of the newest month in the histories: with monthCounter at 5 the figures are read at 4.
int Latest() { return CurrentGame().record.monthCounter - 1; }

// Holding and search costs as a share of revenue.
void PrintStockCostShare() {
  // The search budget is part of this sum, so SearchDialog must reprint the share as well as the
  // budget.
  ShareAt(11, 32, CurrentGame().record.holdingCost + CurrentGame().record.supplierSearchBudget);
}

// The figure takes columns 16 to 18, which leaves column 20 onwards free for the marker that
// ReserveSteps puts beside it.
void PrintReserveLevel(int i) { ValueAt(16 + i, 16, "###", CurrentGame().record.reserveMonths[i]); }

void DrawPurchasingPanel() {
  const GameRecord& g = CurrentGame().record;
  // Turns are stored in tenths: 45 prints as 4.5. Dividing by 10.0 rather than 10 keeps the
  // decimal.
  LabelValue(6, 6, "Обороты запасов:", "##.#",
             Hist(CurrentGame().record, series::inventoryTurnsHistory, Latest()) / 10.0);
  PrintHere(CP(" за год"), Colour(role::Value));
  LabelValue(7, 4, "Стоимость запасов: ", "$##,###,###", g.inventoryValue);
  LabelValue(9, 4, "Поиск новых поставщиков:", "$####,###", g.supplierSearchBudget);
  LabelValue(10, 4, "Хранение запасов:       ", "$####,###", g.holdingCost);
  Label(11, 4, "Как доля от дохода:       ");
  PrintStockCostShare();

  Label(13, 3, "    ТИП    УРОВЕНЬ  ПЕРИОД   ОБЪЕМ ");
  Label(14, 3, "  ПРОДУКТА  ЗАПАСА ЗАДЕРЖКИ  ЗАПАСА");
  Label(15, 3, "----------- ------ --------  -------");
  // Items 0 to 2 are products and 3 to 6 are materials, so LeadTimeSeries(i - 2) below receives 1
  // to 4.
  for (int i = 0; i < 7; ++i) {
    PrintAt(16 + i, 3, ItemName(CurrentGame().record, i), Colour(role::Text));
    PrintReserveLevel(i);
    // Products are made in the month; only materials have a delivery delay.
    if (i < 3)
      PrintAt(16 + i, 24, "  1", Colour(role::Value));
    else
      ValueAt(16 + i, 24, "###", Hist(CurrentGame().record, LeadTimeSeries(i - 2), Latest()));
    ValueAt(16 + i, 31, "###,###", g.stock[i]);
  }
}

// Leaving without a choice returns before anything is written. Otherwise the decision is stored
// first, then the budget and the share are reprinted from the record, and the forecast is
// recomputed last.
void SearchDialog() {
  const GameRecord& g = CurrentGame().record;
  DialogWindow w(11, 46, 20, 74);
  Label(12, 53, "Выберите нужный");
  Label(13, 53, " статус поиска.");
  // The price is shown only while no search is running.
  if (g.supplierSearch == 0) {
    Label(15, 48, "Стоимость: ");
    PrintHere(FormatPicture("$##,###,###", g.supplierSearchPrice()) + CP(" в мес."),
              Colour(role::Text));
  }
  Label(17, 52, "СТОП       ПОИСК");
  Label(19, 51, "<Enter> - выбор.");
  static constexpr int16_t kCells[2][2] = {{17, 51}, {17, 62}};
  // The cursor starts on the choice that would change the present state: on "СТОП" while a search
  // runs, otherwise on "ПОИСК".
  int16_t pos = g.supplierSearch == 1.0 ? 0 : 1;
  int i = DialogMenu(7, kCells, 2, &pos);
  if (i < 0) return;
  SetSupplierSearch(CurrentGame(), i == 1);
  ValueAt(9, 28, "$####,###", CurrentGame().record.supplierSearchBudget);
  PrintStockCostShare();
  RecomputeCashForecast(CurrentGame());
}

// Raises and lowers the reserve level of item i in a window over the item list.
void ReserveSteps(int i) {
  // The outer frame changes colour while the inner window has the keys, and gets its window colour
  // back at the end.
  DrawFrame(0, Colour(role::Frame), 8, 49, 22, 73);
  DialogWindow inner(8, 48, 14, 72, true);
  // The hex escape ends at the hyphen, so this is byte 0x11, a left-pointing triangle in the DOS
  // code pages, followed by "-": an arrow towards the level being changed.
  PrintAt(16 + i, 20, std::string("\x11-"), Colour(role::Series1));
  Label(9, 56, "Увеличить");
  Label(10, 56, "Уменьшить");
  Label(12, 51, "<Enter> - выбор.");
  Label(13, 52, "<Esc> - выход.");
  static constexpr int16_t kCells[2][2] = {{9, 52}, {10, 52}};
  g_reserveStepPosition = 0;
  // Each <Enter> moves the level by one step and reprints it, so three on "Увеличить" make three
  // calls with +1. The position is set before the loop, not inside it, so repeated steps need no
  // cursor movement. A negative result ends the loop.
  for (int step; (step = DialogMenu(17, kCells, 2, &g_reserveStepPosition)) >= 0;) {
    StepReserveLevel(CurrentGame(), i, step == 0 ? +1 : -1);
    PrintReserveLevel(i);
  }
  PrintAt(16 + i, 20, "   ", Colour(role::Value));
  // Closed by hand so that the outer frame is redrawn after the inner window has gone, not before.
  inner.Close();
  DrawFrame(0, Colour(role::WindowFrame), 8, 49, 22, 73);
}

// The reserve levels act when the month is advanced: no forecast here.
void ReserveDialog() {
  DialogWindow w(8, 49, 22, 73);
  Label(9, 51, "Выберите тип продукта");
  Label(10, 52, "для изменения уровня");
  Label(11, 52, "  резервного запаса.");
  int16_t cells[7][2];
  for (int i = 0; i < 7; ++i) {
    PrintAt(13 + i, 55, ItemName(CurrentGame().record, i), Colour(role::Text));
    cells[i][0] = static_cast<int16_t>(13 + i);
    cells[i][1] = 54;
  }
  Label(21, 54, "<Enter> - выбор.");
  g_reserveItemPosition = 0;
  // The item list stays open around ReserveSteps: leaving the steps returns to the list, and only
  // leaving the list ends the dialog. The position is not reset between rounds.
  for (int i; (i = DialogMenu(13, cells, 7, &g_reserveItemPosition)) >= 0;) ReserveSteps(i);
}

// No code refers to these entries by index, so their order matters only for the screen. The
// lambdas supply the series, as an entry's action takes no arguments.
const DepartmentItem kPurchasingItems[] = {
    {6, "Поиск новых поставщиков", SearchDialog, true},
    {7, "Уровень резервных запасов", ReserveDialog, true},
    {11, "Удельные прямые расходы", [] { ShowGraph(series::unitDirectCostHistory); }, false},
    {12, "Обороты запасов", [] { ShowGraph(series::inventoryTurnsHistory); }, false},
    {13, "Стоимость запасов и Доход",
     [] { ShowGraph(series::inventoryValueHistory, series::revenueHistory); }, false},
    {18, "Календарные планы", SchedulesMenu, false},
    {19, "Анализ себестоимости", ShowCostAnalysis, false},
    {20, "Прогноз спроса", ShowDemandForecast, false},
    {21, "Дефициты", ShowShortages, false},
};

}  // namespace

// There is no enabled function, as none of these entries depends on a condition.
void PurchasingDepartment() {
  static const Department d = {.title = "ОТДЕЛ СНАБЖЕНИЯ",
                               .top = 1,
                               .bottom = 23,
                               .graphsRow = 8,
                               .reportsRow = 15,
                               .column = 44,
                               .barWidth = 34,
                               .items = kPurchasingItems,
                               .count = static_cast<int>(std::size(kPurchasingItems)),
                               .position = &g_purchasingPosition,
                               .drawPanel = DrawPurchasingPanel,
                               .enabled = nullptr};
  RunDepartment(d);
}
