// The rolling plans of the seven stocked items for the next eight months:
// need, opening stock, production or orders, scrap and the resulting stock.
#include <cmath>
#include <cstdio>
#include <string>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "reports/report_page.h"
#include "sim/game.h"
#include "sim/production.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

// Items 0 to 6, in the order of the stock and yield arrays: 0 is the finished product, 1 and 2 are
// the semi-finished ones, and 3 to 6 are materials.
constexpr int kItems = 7;
constexpr int kMonths = 8;
// Material orders above this are beyond what suppliers deliver in a month.
constexpr double kMaterialCapacity = 70000;

// Products are made, so they have a production capacity and scrap. Materials are ordered and have
// neither a yield nor a scrap row.
bool IsProduct(int k) { return k <= 2; }

std::string MenuText(int k) {
  if (k == 0) return CP("План производства готовых изделий");
  // Item 0 has already returned, so this covers items 1 and 2 only.
  if (IsProduct(k)) return CP("План произ-ва полуфабриката  ") + ItemName(CurrentGame().record, k);
  return CP("План поставок материала  ") + ItemName(CurrentGame().record, k);
}

std::string Title(int k) {
  if (k == 0) return CP("КАЛЕНДАРНЫЙ ПЛАН ПРОИЗВОДСТВА ГОТОВЫХ ИЗДЕЛИЙ");
  if (IsProduct(k))
    return CP("КАЛЕНДАРНЫЙ ПЛАН ПРОИЗВОДСТВА ПОЛУФАБРИКАТА  ") + ItemName(CurrentGame().record, k);
  return CP("КАЛЕНДАРНЫЙ ПЛАН ПОСТАВОК МАТЕРИАЛА  ") + ItemName(CurrentGame().record, k);
}

// Left edge of a month's figures, one column right of its rule in DrawGrid: 23 for month 0 and 72
// for month 7. The six-character picture just fits between two rules.
int ColumnX(int i) { return 7 * i + 23; }

void Number(int row, int col, double v) {
  SetCursor(row, col);
  FormatPicture("##,###", v, Colour(role::Value));
}

// The frame with its month columns and the lines between the figures.
void DrawGrid(int k, int bottom) {
  const int frame = Colour(role::Frame);
  static const int kRules[kMonths] = {22, 29, 36, 43, 50, 57, 64, 71};
  DrawFrame(0, frame, 2, 2, bottom, 78, kMonths, kRules);
  const std::string leftJoin = CP("╟"), rightJoin = CP("╢"), cross = CP("┼");
  for (int row : {8, 10, 12}) {
    // A material's table is two rows shorter, with no scrap row, so its row 12 is where the double
    // line above the closing stock goes.
    if (row == 12 && !IsProduct(k)) continue;
    HLine(1, row, 2, 78, frame);
    PrintAt(row, 2, leftJoin, frame);
    PrintAt(row, 78, rightJoin, frame);
    for (int col : kRules) PrintAt(row, col, cross, frame);
  }
  // The double line sits two rows above the bottom edge, leaving one row for the closing stock
  // that ShowSchedule writes at bottom - 1.
  HLine(0, bottom - 2, 2, 78, frame);
  for (int col : kRules) PrintAt(bottom - 2, col, CP("╪"), frame);
}

// The target reserve: reserve months times the month's orders.
void DrawReserveBox(int k) {
  const int frame = Colour(role::Frame);
  const int text = Colour(role::Text);
  DrawFrame(0, frame, 18, 23, 21, 57);
  VLine(1, 47, 18, 21, frame);
  PrintAt(18, 47, CP("╤"), frame);
  PrintAt(21, 47, CP("╧"), frame);
  PrintAt(19, 25, CP("Целевой  резервный"), text);
  char months[24];
  std::snprintf(months, sizeof months, "(%d ",
                static_cast<int>(CurrentGame().record.reserveMonthsInt[k]));
  PrintAt(20, 25, CP("запас  ") + months + CP("мес.)"), text);
  Number(20, 49, CurrentGame().record.reserveMonthsInt[k] * CurrentGame().record.orders);
}

}  // namespace

// Shows one item's plan and waits for Esc. The grid and labels are drawn first and the figures are
// then filled in month by month, because each closing stock depends on the one before.
void ShowSchedule(int k) {
  if (k < 0 || k >= kItems) return;
  const GameRecord& g = CurrentGame().record;
  // Products need two more rows than materials, for the scrap figure and the line above it.
  const int bottom = IsProduct(k) ? 16 : 14;
  const int text = Colour(role::Text);
  ClearScreen(Colour(role::Background));
  DrawGrid(k, bottom);
  const std::string title = Title(k);
  // Centres the title around column 41. The size in bytes equals the width on screen because CP
  // has already turned the text into a one-byte code page.
  PrintAt(3, 41 - static_cast<int>(title.size()) / 2, title, text);
  for (int i = 0; i < kMonths; ++i) {
    SetCursor(5, ColumnX(i));
    MonthLabel(i);
  }
  PrintAt(7, 4, CP(k == 0 ? "План продаж" : "Потребность"), text);
  PrintAt(9, 4, CP("Начальный запас"), text);
  PrintAt(11, 4, CP(IsProduct(k) ? "Производство" : "Заказано"), text);
  if (IsProduct(k)) PrintAt(13, 4, CP("Брак"), text);
  PrintAt(bottom - 1, 4, CP("Конечный запас"), text);
  DrawReserveBox(k);

  const double capacity = IsProduct(k) ? Capacity(CurrentGame(), k) : kMaterialCapacity;
  // Column of the plan that uses this item up. Item 0 reads column 0, items 1 and 2 read column 1,
  // 3 and 4 read column 2, and 5 and 6 read column 3. As item k's own supply is in column k + 1,
  // the need for items 1 and 2 is the planned production of item 0, and so on down.
  const int needColumn = (k + 1) / 2;
  bool overCapacity = false;
  // The stock runs on from month to month in whole units.
  double stock = std::trunc(g.stock[k]);
  for (int i = 0; i < kMonths; ++i) {
    const int x = ColumnX(i);
    const int need = Sched(CurrentGame().record, i, needColumn);
    Number(7, x, need);
    if (i == 0) {
      Number(9, x, g.stock[k]);
    } else {
      // Later months show dashes because their opening stock is the closing stock of the column to
      // the left.
      PrintAt(9, x, " ----", Colour(role::Value));
    }
    const int supply = Sched(CurrentGame().record, i, k + 1);
    Number(11, x, supply);
    // One month over the limit is enough for the warning under the table; the figures themselves
    // are not cut back to the capacity.
    if (supply > capacity) overCapacity = true;
    double scrap = 0;
    if (IsProduct(k)) {
      // The part of the output that fails: with a yield of 0.95 and 500 made, 25 are scrap.
      scrap = (1 - g.yield[k]) * supply;
      Number(13, x, scrap);
    }
    // Adding 0.5 before cutting rounds a stock of zero or more to the nearest unit. From 1000,
    // with 500 supplied, 400 needed and 25 scrapped, the month closes at 1075. The rounded value
    // is carried on, so the printed figures add up from month to month.
    stock = std::trunc(stock + (supply - need) - scrap + 0.5);
    Number(bottom - 1, x, stock);
  }
  if (overCapacity) {
    DrawFrame(0, Colour(role::Frame), 22, 14, 24, 67);
    PrintAt(23, 16, CP("План производства превышает текущие мощности."), text);
  }
  FinishReportPage();
}

void SchedulesMenu() {
  // Rows 8 to 14 belong to items 0 to 6, so the menu's item number is the k that MenuText and
  // ShowSchedule take. The zero entry ends the list.
  static const MenuItem kMenu[] = {{8, 20, 1},  {9, 20, 1},  {10, 20, 1}, {11, 20, 1},
                                   {12, 20, 1}, {13, 20, 1}, {14, 20, 1}, {0, 0, 0}};
  int position = 0;
  for (;;) {
    const int text = Colour(role::Text);
    // The whole menu is drawn again on each round, since ShowSchedule clears the screen; position
    // puts the bar back on the plan just seen.
    ClearScreen(Colour(role::Background));
    DrawFrame(0, Colour(role::Frame), 4, 15, 16, 65);
    HLine(0, 6, 15, 65, Colour(role::Frame));
    HelpLine(1, Colour(role::HelpText), Colour(role::HelpBack));
    PrintAt(5, 31, CP("КАЛЕНДАРНЫЕ ПЛАНЫ"), text);
    for (int k = 0; k < kItems; ++k) PrintAt(kMenu[k].row, kMenu[k].col + 1, MenuText(k), text);
    PrintAt(22, 29, CP("Выберите нужный план..."), text);
    const MenuResult result = ChooseFromMenu(42, kMenu, position, text);
    if (!result.chosen()) return;
    position = result.item;
    ShowSchedule(result.item);
  }
}
