// The planning table: a what-if calculator over the coming month's forecast.
// The player overwrites one figure and the figures that depend on it are
// recomputed. The what-if values live only while the table is open; nothing
// is written back to the game record.
#include "departments/planning.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "data/arith.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "platform/platform.h"
#include "sim/cash_forecast.h"
#include "sim/game.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/fields.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/descriptions.h"

namespace {

// The values index kLayout, kInfluence and the PlanRow array alike, and also the row menu, so all
// of these must stay in this order.
enum Row { kPrice, kRevenue, kShare, kUnits, kUnitDirect, kDirect, kUnitFixed, kFixed, kProfit };

constexpr std::string_view kMoney = "$##,###,###";

// Screen row, value column and picture of each figure. The label of the direct
// costs begins with the Latin letter C, as the game has it.
struct RowLayout {
  const char* label;
  int screenRow;
  int valueCol;
  std::string_view picture;
};
constexpr RowLayout kLayout[kPlanRows] = {
    {"Цена продажи", 6, 24, kMoney},        {"Доход", 7, 24, kMoney},
    {"Доля рынка", 9, 33, "##%"},           {"Объем продаж", 10, 28, "###,###"},
    {"Уд.прямые расходы", 12, 24, kMoney},  {"Cумм.прям.расходы", 13, 24, kMoney},
    {"Уд.накладн.расходы", 15, 24, kMoney}, {"Сумм.накл.расходы", 16, 24, kMoney},
    {"Операц. прибыль", 18, 24, kMoney},
};

// The rows a change of each row recomputes, up to the first -1.
constexpr int kInfluence[kPlanRows][5] = {
    {kRevenue, kProfit, -1, -1, -1},
    {kShare, kUnits, kDirect, kUnitFixed, kProfit},
    {kRevenue, kUnits, kDirect, kUnitFixed, kProfit},
    {kRevenue, kShare, kDirect, kUnitFixed, kProfit},
    {kDirect, kProfit, -1, -1, -1},
    {kUnitDirect, kProfit, -1, -1, -1},
    {kFixed, kProfit, -1, -1, -1},
    {kUnitFixed, kProfit, -1, -1, -1},
    {kPrice, kRevenue, -1, -1, -1},
};

// The test for a negative row comes first because RecalculatePlan also passes -1, which must not
// index kInfluence.
bool Influences(int changed, int row) {
  if (changed < 0) return false;
  for (int r : kInfluence[changed]) {
    if (r == -1) break;
    if (r == row) return true;
  }
  return false;
}

// The item that ChooseFromMenu returns is used directly as the command, so kCommandTexts and
// kCommandMenu must keep this order.
enum Command { kNewValue, kPreviousValue, kInitialValue, kFullRestore };
constexpr const char* kCommandTexts[] = {"Ввод нового значения", "Предыдущее значение",
                                         "Первоначальное значение", "Полное восстановление"};
constexpr MenuItem kCommandMenu[] = {{8, 55, 1}, {9, 55, 1}, {10, 55, 1}, {11, 55, 1}, {0, 0, 0}};

// Read at the index before monthCounter, while the price is read at monthCounter itself. Share and
// units are converted into each other through this one figure, both at the start and in every
// recomputation.
double LatestDemand() {
  return Hist(CurrentGame().record, series::marketDemandHistory,
              CurrentGame().record.monthCounter - 1);
}

// The limits follow the room in each picture: two digits for the share, six for the units, eight
// for money, or seven with a minus sign. A share of 99.4 already counts as out of range. Only the
// display is affected: the value itself stays in the row and goes on into later calculations.
bool OutOfRange(int row, double v) {
  if (!std::isfinite(v)) return true;
  if (row == kShare) return v > 99.0;
  if (row == kUnits) return v > 999999.0;
  return v > 99999999.0 || v < -9999999.0;
}

// Clears the value field of row i and shows its current value.
void Redisplay(const PlanRow* rows, int i) {
  const PlanRow& r = rows[i];
  // The whole field is cleared first, or a shorter number would leave digits of a longer one
  // behind. It is 14 cells wide, exactly the length of the overflow text.
  ZCLR(r.screenRow, 23, r.screenRow, 36, Colour(role::Background));
  if (OutOfRange(i, r.current)) {
    PrintAt(r.screenRow, 23, CP("<ПЕРЕПОЛНЕНИЕ>"), Colour(role::Value));
  } else {
    SetCursor(r.screenRow, r.valueCol);
    FormatPicture(r.picture, r.current, Colour(role::Value));
  }
}

// Holds the message on the screen until the seconds clock moves on. Keys
// typed meanwhile stay queued for the menus.
void WaitForNextSecond() {
  // The page is shown before the wait, or the message might not be seen at all. The count of
  // seconds relies on the ElapsedSeconds(1) call at the start of RecalculatePlan.
  ShowPageNow();
  while (ElapsedSeconds(0) < 1) platform::Current().Idle(20);
}

// Fills the rows in order of dependence, since revenue, share and the costs need price and units
// first. With 1,000 units at 50, a unit direct cost of 30 and fixed costs of 12,000, revenue is
// 50,000, direct costs 30,000, unit fixed cost 12 and profit 8,000. All three values of a row
// start equal, so going back to the previous value before any entry gives the initial one.
void InitialValues(PlanRow* rows) {
  const GameRecord& g = CurrentGame().record;
  const int m = g.monthCounter;
  double v[kPlanRows];
  v[kPrice] = Hist(CurrentGame().record, series::priceHistory, m);
  v[kUnits] = g.plannedSalesUnits;
  v[kRevenue] = v[kUnits] * v[kPrice];
  v[kShare] = RealDiv(v[kUnits] * 100, LatestDemand());
  v[kUnitDirect] = Hist(CurrentGame().record, series::unitDirectCostHistory, m - 1);
  v[kDirect] = v[kUnitDirect] * v[kUnits];
  v[kFixed] = MonthlyFixedCosts(CurrentGame(), false);
  v[kUnitFixed] = RealDiv(v[kFixed], v[kUnits]);
  v[kProfit] = v[kRevenue] - v[kDirect] - v[kFixed];
  for (int i = 0; i < kPlanRows; ++i) {
    rows[i] =
        PlanRow{kLayout[i].screenRow, kLayout[i].valueCol, kLayout[i].picture, v[i], v[i], v[i]};
  }
}

// The difference between the expected sales and the sales forecast: repeat
// orders when more is expected, shortages when less.
void ShowFootnote() {
  const int planned = CurrentGame().record.plannedSalesUnits;
  const int forecast = CurrentGame().record.schedule[0][0];
  if (planned == forecast) return;
  PrintAt(9, 4, "*", Colour(role::Text));
  PrintAt(10, 4, "*", Colour(role::Text));
  // This star is printed last because the note continues from the cursor it leaves. The two stars
  // above mark the share and units rows that the note refers to.
  PrintAt(20, 2, "*", Colour(role::Text));
  const int value = Colour(role::Value);
  if (planned > forecast) {
    PrintHere(CP(" Включая повторные заказы "), value);
    PrintHere(FormatPicture("##,###", planned - forecast), value);
  } else {
    PrintHere(CP(" Не включая дефициты "), value);
    PrintHere(FormatPicture("##,###", forecast - planned), value);
  }
  PrintHere(CP(" единиц."), value);
}

void DrawTable() {
  const int text = Colour(role::Text);
  ClearScreen(Colour(role::Background));
  static const int kRules[] = {22, 37};
  DrawFrame(0, Colour(role::Frame), 1, 1, 19, 45, 2, kRules);
  PrintAt(2, 13, CP("ТАБЛИЦА ПЛАНИРОВАНИЯ"), text);
  PrintAt(4, 9, CP("Статья"), text);
  PrintAt(4, 26, CP("Прогноз"), text);
  PrintAt(4, 38, CP("Влияние"), text);
  for (const RowLayout& r : kLayout) {
    // The text is converted before it is measured, because code page 866 has one byte per letter
    // and size() is then the width. A five-letter label starts at column 16 and its colon lands at
    // 21, as for every other label.
    const std::string label = CP(r.label);
    PrintAt(r.screenRow, 21 - static_cast<int>(label.size()), label + ":", text);
  }
  ShowFootnote();
  DrawFrame(0, Colour(role::Frame), 5, 54, 14, 80);
  HLine(0, 7, 54, 80, Colour(role::Frame));
  PrintAt(6, 64, CP("КОМАНДЫ"), text);
  PrintAt(13, 59, CP("<Esc> - выход."), Colour(role::Value));
  for (int i = 0; i < 4; ++i) {
    PrintAt(kCommandMenu[i].row, kCommandMenu[i].col + 1, CP(kCommandTexts[i]), text);
  }
}

// Carries out one command on row r.
void RunCommand(PlanRow* rows, int r, int command) {
  PlanRow& row = rows[r];
  switch (command) {
    case kNewValue: {
      // Five rows by 35 columns at two bytes a cell, matching the window's corners. A change of
      // the corners needs the same change here and in CloseWindow.
      uint8_t saved[5 * 35 * 2];
      OpenWindow(8, 46, 12, 80, saved, Colour(role::WindowFrame));
      SetCursor(10, 47);
      const NumberEntry v = NumberField(CP("Введите нов.значение:"), 10, Colour(role::Value),
                                        Colour(role::FieldText), Colour(role::FieldBack));
      if (v.entered()) {
        // Only the edited row remembers its old value. Rows that are recomputed as a result keep
        // the previous value of their own last entry.
        row.previous = row.current;
        row.current = v.value;
        // Runs while the window is still open. The figures and the message are printed outside the
        // window's cells, so restoring those afterwards does not undo them.
        RecalculatePlan(rows, r);
      }
      CloseWindow(8, 46, 12, 80, saved);
      break;
    }
    case kPreviousValue:
      // previous itself is left alone, so the command does not toggle: after 50 is overwritten
      // with 60 it brings back 50, and a second use gives 50 again.
      row.current = row.previous;
      RecalculatePlan(rows, r);
      break;
    case kInitialValue:
      row.current = row.initial;
      RecalculatePlan(rows, r);
      break;
    case kFullRestore:
      for (int i = 0; i < kPlanRows; ++i) {
        rows[i].current = rows[i].initial;
        rows[i].previous = rows[i].current;
      }
      // The initial values already agree with each other, so -1 redraws all rows without any
      // arithmetic.
      RecalculatePlan(rows, -1);
      break;
    default:
      break;
  }
}

// The command menu for row r, with the row's value field highlighted.
// commandPosition: where the bar of the command menu stands, kept between rows.
void ChooseCommand(PlanRow* rows, int r, int& commandPosition) {
  const int screenRow = rows[r].screenRow;
  ClearRows(22, 22, Colour(role::Background));
  MODSCREEN(1, screenRow, 23, screenRow, 36, Colour(role::MenuBarText));
  MODSCREEN(0, screenRow, 23, screenRow, 36, Colour(role::MenuBarBack));
  MODSCREEN(1, screenRow, 2, screenRow, 21, Colour(role::Text));
  MODSCREEN(0, screenRow, 2, screenRow, 21, -1);
  PrintAt(17, 58, CP("Выберите команду..."), Colour(role::Text));
  const MenuResult result = ChooseFromMenu(25, kCommandMenu, commandPosition, Colour(role::Text));
  // Stored even after Esc, so that the bar opens at the same command for the next row and the
  // repainting below finds the item it stood on.
  commandPosition = result.item;
  if (result.chosen()) RunCommand(rows, r, result.item);
  // Removes the prompt, and also the calculation message that RecalculatePlan leaves on the same
  // row.
  ZCLR(17, 54, 17, 80, Colour(role::Background));
  MODSCREEN(1, screenRow, 23, screenRow, 36, Colour(role::Value));
  MODSCREEN(0, screenRow, 23, screenRow, 36, -1);
  const MenuItem& item = kCommandMenu[commandPosition];
  MODSCREEN(1, item.row, item.col, item.row, item.col + 24, Colour(role::Text));
  MODSCREEN(0, item.row, item.col, item.row, item.col + 24, -1);
}

}  // namespace

// The caller stores the new figure in the current value of row `changed` first; the other rows are
// then derived from it in place through the references below.
void RecalculatePlan(PlanRow* rows, int changed) {
  ElapsedSeconds(1);
  PrintAt(17, 55, CP("Вычисления....     "), Colour(role::Text));
  double& price = rows[kPrice].current;
  double& revenue = rows[kRevenue].current;
  double& share = rows[kShare].current;
  double& units = rows[kUnits].current;
  double& unitDirect = rows[kUnitDirect].current;
  double& direct = rows[kDirect].current;
  double& unitFixed = rows[kUnitFixed].current;
  double& fixed = rows[kFixed].current;
  double& profit = rows[kProfit].current;
  const double demand = LatestDemand();
  // Each step uses the values the steps before it have just updated.
  switch (changed) {
    case kPrice:
      revenue = price * units;
      break;
    case kRevenue:
      // Price is held, so revenue decides the units by way of the share. Revenue of 100,000 at a
      // price of 50 is 2,000 units; against a demand of 10,000 that is 20%, which gives the 2,000
      // units back. Total fixed costs stay, so their cost per unit moves.
      share = RealDiv(RealDiv(revenue, price), demand) * 100;
      units = demand * share / 100;
      direct = unitDirect * units;
      unitFixed = RealDiv(fixed, units);
      break;
    case kShare:
      units = demand * share / 100;
      revenue = price * units;
      direct = unitDirect * units;
      unitFixed = RealDiv(fixed, units);
      break;
    case kUnits:
      share = RealDiv(units, demand) * 100;
      revenue = units * price;
      direct = unitDirect * units;
      unitFixed = RealDiv(fixed, units);
      break;
    case kUnitDirect:
      direct = unitDirect * units;
      break;
    case kDirect:
      unitDirect = RealDiv(direct, units);
      break;
    case kUnitFixed:
      fixed = unitFixed * units;
      break;
    case kFixed:
      unitFixed = RealDiv(fixed, units);
      break;
    case kProfit:
      // Works backwards: units and costs are held and the price absorbs the change. Direct costs
      // of 30,000, fixed costs of 12,000 and a wanted profit of 18,000 need revenue of 60,000, a
      // price of 60 for 1,000 units.
      revenue = direct + fixed + profit;
      price = RealDiv(revenue, units);
      break;
    default:
      break;
  }
  // Profit is the input in the kProfit case and is not derived again; -1 leaves every figure as it
  // was.
  if (changed >= 0 && changed != kProfit) profit = revenue - direct - fixed;

  for (int i = 0; i < kPlanRows; ++i) {
    // Redrawing goes by kInfluence, not by what the switch assigned. A figure computed above but
    // absent from that table would stay stale on the screen.
    if (changed == -1 || i == changed || Influences(changed, i)) Redisplay(rows, i);
  }
  WaitForNextSecond();
}

// Old marks are cleared on every row before the new ones are drawn. Unlike Influences, this has no
// guard for -1: row must be a valid index.
void ShowInfluence(int row) {
  for (const RowLayout& r : kLayout)
    ZCLR(r.screenRow, 40, r.screenRow, 41, Colour(role::Background));
  for (int r : kInfluence[row]) {
    if (r == -1) break;
    PrintAt(kLayout[r].screenRow, 40, "\x11-", Colour(role::Series1));
  }
}

void PlanningTable() {
  // Where the bars of the row menu and the command menu stand: both start at
  // the top each time the table opens.
  int rowPosition = 0;
  int commandPosition = 0;
  PlanRow rows[kPlanRows];
  InitialValues(rows);
  DrawTable();
  // DrawTable prints no figures; this call puts the initial ones on the screen.
  RecalculatePlan(rows, -1);
  ZCLR(17, 54, 17, 80, Colour(role::Background));
  HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));

  MenuItem rowMenu[kPlanRows + 1];
  for (int i = 0; i < kPlanRows; ++i) {
    rowMenu[i] = MenuItem{static_cast<int16_t>(kLayout[i].screenRow), 2, 1};
  }
  rowMenu[kPlanRows] = MenuItem{0, 0, 0};

  for (;;) {
    // Printed again on each round because ChooseCommand clears this row.
    PrintAt(22, 8, CP("Выберите статью для изменения..."), Colour(role::Text));
    ShowInfluence(rowPosition);
    MenuResult result;
    for (;;) {
      // Step mode hands back each move of the bar, which lets the influence marks follow it; any
      // other result ends the inner loop.
      result = ChooseFromMenu(20, rowMenu, rowPosition, Colour(role::Text), MenuMode::Step);
      if (result.kind != MenuResult::Kind::Moved) break;
      rowPosition = result.item;
      ShowInfluence(rowPosition);
    }
    rowPosition = result.item;
    // The rows are local, so leaving here discards every what-if value.
    if (result.cancelled()) return;
    ChooseCommand(rows, result.item, commandPosition);
  }
}

void PlanningTools(int which) {
  if (which == 0) {
    PlanningTable();
  } else if (which == 1) {
    ShowDescriptions();
  }
}
