// Production: plants, their overhead, overtime and the capacity per product.
#include <iterator>

#include "data/game_record.h"
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/payroll.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/message_windows.h"
#include "ui/screen.h"
#include "views/graphs.h"

namespace {

// File scope keeps this alive for the whole run, because the static Department in
// ProductionDepartment holds its address.
int16_t g_productionPosition;
int16_t g_overtimePosition;

// Capacity per plant times open plants, half as much again when the overtime flag is non-zero:
// 1,000 per plant with 3 plants gives 3,000, or 4,500 with overtime. It is worked out on each
// call, so a change of either input needs PrintCapacity again.
double Capacity(int i) {
  const GameRecord& g = CurrentGame().record;
  double k = g.capacityPerPlant[i] * g.plantsOpen;
  return g.overtime[i] != 0 ? k * 1.5 : k;
}

void PrintOvertime(int i) {
  PrintAt(16 + i, 16, CP(CurrentGame().record.overtime[i] != 0 ? "Да" : "Нет"),
          Colour(role::Value));
}
void PrintCapacity(int i) { ValueAt(16 + i, 32, "###,###", Capacity(i)); }

// Shared by the panel and PlantDialog. The overhead is asked of the game afresh, so calling this
// after a plant opens or closes brings all three figures up to date.
void PrintPlants() {
  ValueAt(9, 30, "###", CurrentGame().record.plantsOpen);
  ValueAt(10, 30, "###", CurrentGame().record.plantsClosed);
  ValueAt(11, 30, "$####,###", PlantOverheadOf(CurrentGame()));
}

// Product i stands on row 16 + i. OvertimeDialog and PlantDialog reprint single cells of this
// table through the same helpers, so moving a row or column means changing the helpers too.
void DrawProductionPanel() {
  Label(9, 6, "Функционирующие заводы: ");
  Label(10, 13, "Закрытые заводы: ");
  Label(11, 7, "Общезаводские расходы: ");
  PrintPlants();
  Label(14, 3, "ТИП ПРОДУКТА С/Р    ПЛАН     МОЩНОСТЬ");
  Label(15, 3, "------------ ---  ---------  --------");
  for (int i = 0; i < 3; ++i) {
    PrintAt(16 + i, 3, ItemName(CurrentGame().record, i), Colour(role::Text));
    PrintOvertime(i);
    // The last argument runs from 1 to 3 for the products that are 0 to 2 everywhere else in this
    // loop.
    ValueAt(16 + i, 21, "###,###", Sched(CurrentGame().record, 0, 1 + i));
    PrintCapacity(i);
  }
  Label(20, 9, "С/Р = Сверхурочная работа");
}

// Switches overtime of one product per opening.
void OvertimeDialog() {
  DialogWindow w(10, 43, 20, 77);
  Label(11, 51, "Выберите тип продукта");
  Label(12, 51, "для изменения статуса");
  Label(13, 51, " сверхурочной работы.");
  int16_t cells[3][2];
  for (int i = 0; i < 3; ++i) {
    PrintAt(15 + i, 55, ItemName(CurrentGame().record, i), Colour(role::Text));
    cells[i][0] = static_cast<int16_t>(15 + i);
    cells[i][1] = 51;
  }
  Label(19, 52, "<Enter> - выбор.");
  g_overtimePosition = 0;  // every opening starts on the first product
  // A negative result means nothing was chosen, and overtime stays as it was.
  int i = DialogMenu(20, cells, 3, &g_overtimePosition);
  if (i >= 0) {
    ToggleOvertime(CurrentGame(), i);
    // The three cells are blanked first because the two words differ in length: "Да" written
    // straight over "Нет" would read "Дат".
    PrintAt(16 + i, 16, "   ", Colour(role::Value));
    PrintOvertime(i);
    PrintCapacity(i);
  }
  RecomputeCashForecast(CurrentGame());
}

// One dialog serves both directions. Only cell 0, "Да", acts; "Нет" and a negative result go
// straight to the forecast. The price is shown for an opening only.
void PlantDialog(bool opening) {
  DialogWindow w(11, 46, 19, 74);
  Label(12, 53, "Вы уверены, что");
  Label(13, 50, "хотите ");
  PrintHere(CP(opening ? "открыть" : "закрыть"), Colour(role::Text));
  PrintHere(CP(" завод?"), Colour(role::Text));
  if (opening) {
    // A blank after the label: a price of a million fills the whole picture.
    PrintAt(14, 51, CP("Расходы: "), Colour(role::Value));
    ValueHere("$#,###,###", NextPlantPrice(CurrentGame()));
  }
  Label(16, 54, "Да        Нет");
  Label(18, 51, "<Enter> - выбор.");
  static constexpr int16_t kCells[2][2] = {{16, 54}, {16, 64}};
  int16_t pos = 0;
  if (DialogMenu(3, kCells, 2, &pos) == 0) {
    if (!opening)
      ClosePlant(CurrentGame());
    else if (OpenPlant(CurrentGame()) == PlantResult::NotEnoughFunds)
      ShowError(CP(" У Вас недостаточно денег или кредита! "));
    PrintPlants();
    // Capacity of every product depends on the number of open plants, so all three rows are
    // reprinted, also after a refused opening.
    for (int i = 0; i < 3; ++i) PrintCapacity(i);
  }
  RecomputeCashForecast(CurrentGame());
}

// ProductionEnabled knows the closing entry by its index, 2, so inserting or moving entries before
// it means changing that test. The last field is true for the entries that change the game and
// false for graphs and reports.
const DepartmentItem kProductionItems[] = {
    {8, "Сверхурочная работа", OvertimeDialog, true},
    {9, "Открытие завода", [] { PlantDialog(true); }, true},
    {10, "Закрытие завода", [] { PlantDialog(false); }, true},
    {14, "Ср.час.ставка и Уд. трудоемкость",
     [] { ShowGraph(series::wageRateHistory, series::unitHoursHistory); }, false},
    {15, "Суммарный брак", [] { ShowGraph(series::scrapHistory); }, false},
    {19, "Использование рабочей силы", ShowLabourUtilisation, false},
    {20, "Календарные планы", SchedulesMenu, false},
    {21, "Дефициты", ShowShortages, false},
};

// A plant may be closed only above the minimum the company must keep.
bool ProductionEnabled(int item) { return item != 2 || CanClosePlant(CurrentGame()); }

}  // namespace

// The description is built on the first call and reused afterwards. The entry count follows the
// table by itself.
void ProductionDepartment() {
  static const Department d = {.title = "ПРОИЗВОДСТВЕННЫЙ ОТДЕЛ",
                               .top = 3,
                               .bottom = 22,
                               .graphsRow = 11,
                               .reportsRow = 16,
                               .column = 44,
                               .barWidth = 34,
                               .items = kProductionItems,
                               .count = static_cast<int>(std::size(kProductionItems)),
                               .position = &g_productionPosition,
                               .drawPanel = DrawProductionPanel,
                               .enabled = ProductionEnabled};
  RunDepartment(d);
}
