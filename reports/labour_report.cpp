// How much of each product's capacity the month's production used, and what
// was paid for idle time and for overtime.
#include <cmath>
#include <string>

#include "data/arith.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "reports/report_page.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

constexpr int kBarStart = 18;
constexpr int kNormalBar = 32;    // columns 18 to 49
constexpr int kOvertimeBar = 47;  // columns 18 to 64, inside the chart frame
// The used part may run past the available bar, but not past the chart frame.
constexpr int kLongestBar = 47;

std::string Fill(uint8_t ch, int n) { return std::string(n, static_cast<char>(ch)); }

void DrawBar(int i) {
  const GameRecord& g = CurrentGame().record;
  double capacity = g.plantsOpenInt * g.capacityPerPlant[i];
  int length = kNormalBar;
  if (g.overtimeFlag[i] != 0) {
    length = kOvertimeBar;
    capacity *= 1.5;
  }
  double used = std::trunc(RealDiv(length * static_cast<double>(g.actual[i]), capacity) + 0.5);
  if (!(used >= 0)) used = 0;
  if (used > kLongestBar) used = kLongestBar;
  const int row = 8 + 2 * i;
  PrintAt(row, kBarStart, Fill(g_fillSeries2, length), Colour(role::Series2));
  PrintAt(row, kBarStart, Fill(g_fillSeries1, static_cast<int>(used)), Colour(role::Series1));
}

}  // namespace

void ShowLabourUtilisation() {
  const GameRecord& g = CurrentGame().record;
  const int text = Colour(role::Text);
  const int frame = Colour(role::Frame);
  ClearScreen(Colour(role::Background));
  DrawFrame(0, frame, 1, 3, 24, 77);
  HLine(0, 4, 3, 77, frame);
  PrintAt(2, 22, CP("ОТЧЕТ ОБ ИСПОЛЬЗОВАНИИ РАБОЧЕЙ СИЛЫ"), text);
  SetCursor(3, 37);
  MonthLabel(-1);
  for (int i = 0; i < 3; ++i) {
    const std::string name = ItemName(CurrentGame().record, i);
    PrintAt(8 + 2 * i, 16 - static_cast<int>(name.size()), name, text);
  }

  // The scale: idle time below half the normal capacity, the rest of the
  // normal time, then overtime.
  DrawFrame(1, frame, 6, 17, 14, 65);
  std::string scale = CP("├");
  for (int part = 0; part < 3; ++part) {
    for (int n = 0; n < 15; ++n) scale += CP("─");
    scale += CP(part < 2 ? "┼" : "┤");
  }
  PrintAt(5, 17, scale, frame);
  PrintAt(5, 22, CP("Простои"), text);
  // The second letter is the Latin o, as the game has it.
  PrintAt(5, 34, CP("Нoрмальн. время"), text);
  PrintAt(5, 51, CP("Сверхурочное"), text);

  DrawFrame(1, frame, 14, 17, 16, 65);
  PrintAt(14, 17, CP("├"), frame);
  PrintAt(14, 65, CP("┤"), frame);
  PrintAt(15, 19, Fill(g_fillSeries1, 1), Colour(role::Series1));
  PrintHere(CP(" - Используемые"), text);
  PrintAt(15, 37, Fill(g_fillSeries2, 1), Colour(role::Series2));
  PrintHere(CP(" - Неиспользуемые мощности"), text);

  for (int i = 0; i < 3; ++i) DrawBar(i);

  DrawFrame(1, frame, 17, 15, 23, 66);
  HLine(1, 19, 15, 66, frame);
  VLine(1, 30, 17, 23, frame);
  VLine(1, 48, 17, 23, frame);
  PrintAt(19, 30, CP("┼"), frame);
  PrintAt(19, 48, CP("┼"), frame);
  PrintAt(18, 17, CP("Тип продукта"), text);
  PrintAt(18, 32, CP("Оплата простоев"), text);
  PrintAt(18, 53, CP("Оплата С/Р"), text);
  for (int i = 0; i < 3; ++i) {
    PrintAt(20 + i, 17, ItemName(CurrentGame().record, i), text);
    SetCursor(20 + i, 33);
    FormatPicture("$##,###,###", g.idlePay[i], Colour(role::Value));
    SetCursor(20 + i, 51);
    FormatPicture("$##,###,###", g.overtimePay[i], Colour(role::Value));
  }
  FinishReportPage();
}
