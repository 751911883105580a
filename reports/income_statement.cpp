// The income statement: the month just simulated beside the year to date.
#include <algorithm>
#include <cstring>
#include <string>

#include "data/arith.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "reports/report_page.h"
#include "reports/reports.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

constexpr int kMonthCol = 40;
constexpr int kYearCol = 63;
constexpr char kAmount[] = "$##,###,###";

void PrintRow(int row, int col, const std::string& label, double month, double year) {
  PrintAt(row, col, label, Colour(role::Text));
  PrintAmount(row, kMonthCol, kAmount, month);
  PrintAmount(row, kYearCol, kAmount, year);
}

// "12%)" after a label: the number and its sign in Value, the bracket in Text.
void PrintMargin(const std::string& whole) {
  PrintHere(whole, Colour(role::Value));
  PrintHere("%", Colour(role::Value));
  PrintHere(")", Colour(role::Text));
}

// Operating and pre-tax margins: revenue + 1 keeps a month without sales finite.
double LimitedMargin(double profit, double revenue) {
  return std::clamp(RealDiv(profit, revenue + 1) * 100, -999.0, 999.0);
}

}  // namespace

void ShowIncomeStatement() {
  const GameRecord& g = CurrentGame().record;
  const double r = g.revenue, ry = g.ytd[ytdLine::revenue];
  const double m = g.directCost, my = g.ytd[ytdLine::directCost];
  const double p = g.productionOverhead, py = g.ytd[ytdLine::productionOverhead];
  const double a = g.adminOverhead, ay = g.ytd[ytdLine::adminOverhead];
  const double s = g.sellingOverhead, sy = g.ytd[ytdLine::sellingOverhead];
  const double x = g.otherOverhead, xy = g.ytd[ytdLine::otherOverhead];
  const double i = g.interestIncome, iy = g.ytd[ytdLine::interestIncome];
  const double gross = r - m - p, grossY = ry - my - py;
  const double op = gross - (a + s), opY = grossY - (ay + sy);
  const double pre = op + i - x, preY = opY + iy - xy;

  ClearScreen(Colour(role::Background));
  const int rules[] = {37, 58};
  DrawFrame(0, Colour(role::Frame), 1, 1, 24, 80, 2, rules);
  PrintAt(2, 16, std::string(g.companyName, strnlen(g.companyName, sizeof g.companyName)),
          Colour(role::Text));
  PrintAt(2, 44, CP("СМЕТА ДОХОДОВ И РАСХОДОВ"), Colour(role::Text));
  PrintAt(4, 14, CP("Статья"), Colour(role::Text));
  SetCursor(4, 45);
  MonthLabel(-1);
  PrintAt(4, 63, CP("С начала года"), Colour(role::Text));

  PrintAt(6, 4, CP("Доход от продажи"), Colour(role::Text));
  PrintAmount(6, kMonthCol, kAmount, r);
  PrintAmount(6, kYearCol, ry > 99999999 ? "$######,###" : kAmount, ry);
  PrintAt(8, 4, CP("Издержки производства"), Colour(role::Text));
  PrintRow(9, 6, CP("Материалы и зарплата"), m, my);
  PrintRow(10, 6, CP("Производ. накладные расходы"), p, py);
  PrintRow(11, 4, CP("Суммарные издержки производства"), m + p, my + py);

  PrintRow(13, 4, CP("Валовая прибыль ("), gross, grossY);
  SetCursor(13, 4 + 17);
  // Without revenue the gross margin has no value: a dash in its place.
  if (r == 0) {
    PrintHere("--", Colour(role::Value));
    PrintHere(")", Colour(role::Text));
  } else {
    PrintMargin(WholePercent(RealDiv(gross, r) * 100));
  }

  PrintRow(15, 4, CP("Административные расходы"), a, ay);
  PrintRow(16, 4, CP("Торговые расходы"), s, sy);

  const double q = LimitedMargin(op, r);
  const std::string opLabel = q < 0 ? CP("Операционные убытки ") : CP("Операционная прибыль ");
  PrintRow(18, 4, opLabel, op, opY);
  SetCursor(18, 4 + int(opLabel.size()));
  PrintHere("(", Colour(role::Text));
  PrintMargin(WholePercent(q));

  PrintRow(20, 4, CP("Прочие расходы"), x, xy);
  PrintRow(21, 4, CP("Процентный доход"), i, iy);

  const std::string preLabel = CP("Прибыль до уплаты налогов ");
  PrintRow(23, 4, preLabel, pre, preY);
  SetCursor(23, 4 + int(preLabel.size()));
  PrintHere("(", Colour(role::Text));
  PrintMargin(WholePercent(LimitedMargin(pre, r)));

  FinishReportPage();
}
