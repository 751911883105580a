// The income statement: the month just simulated beside the year to date.
#include <cstring>
#include <string>

#include "data/game_record.h"
#include "data/statements.h"
#include "platform/cp866.h"
#include "reports/report_page.h"
#include "reports/reports.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

// Amounts are 11 characters wide: the month fills columns 40 to 50, between the rules at 37 and
// 58, and the year columns 63 to 73, inside the frame's edge at 80.
constexpr int kMonthCol = 40;
constexpr int kYearCol = 63;
constexpr char kAmount[] = "$##,###,###";

// The label must already be converted with CP(). The cursor is left after the year's amount, so a
// caller that adds a margin to the label has to set it back first.
void PrintRow(int row, int col, const std::string& label, double month, double year) {
  PrintAt(row, col, label, Colour(role::Text));
  PrintAmount(row, kMonthCol, kAmount, month);
  PrintAmount(row, kYearCol, kAmount, year);
}

// "12%)" after a label: the number and its sign in Value, the bracket in Text.
void PrintMargin(const std::string& whole) {
  // Continues at the cursor; the opening bracket has been printed by the caller.
  PrintHere(whole, Colour(role::Value));
  PrintHere("%", Colour(role::Value));
  PrintHere(")", Colour(role::Text));
}

}  // namespace

void ShowIncomeStatement() {
  const GameRecord& g = CurrentGame().record;
  const IncomeStatement st = ComputeIncomeStatement(g);
  const IncomeStatement::Column &mo = st.month, &yr = st.year;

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
  PrintAmount(6, kMonthCol, kAmount, mo.revenue);
  // The usual picture has room for eight digits. Above 99,999,999 the first comma gives way to a
  // ninth digit at the same width, so 123456789 is laid out as $123456,789 and the column stays in
  // line.
  PrintAmount(6, kYearCol, yr.revenue > 99999999 ? "$######,###" : kAmount, yr.revenue);
  PrintAt(8, 4, CP("Издержки производства"), Colour(role::Text));
  PrintRow(9, 6, CP("Материалы и зарплата"), mo.materialsAndWages, yr.materialsAndWages);
  PrintRow(10, 6, CP("Производ. накладные расходы"), mo.productionOverheads,
           yr.productionOverheads);
  PrintRow(11, 4, CP("Суммарные издержки производства"), mo.productionCosts, yr.productionCosts);

  PrintRow(13, 4, CP("Валовая прибыль ("), mo.grossProfit, yr.grossProfit);
  // The label is 17 characters long with its bracket, so the margin starts at column 21. The
  // number must change if the text does.
  SetCursor(13, 4 + 17);
  // Without revenue the gross margin has no value: a dash in its place.
  if (!st.grossMarginValid) {
    PrintHere("--", Colour(role::Value));
    PrintHere(")", Colour(role::Text));
  } else {
    PrintMargin(WholePercent(st.grossMargin));
  }

  PrintRow(15, 4, CP("Административные расходы"), mo.administrative, yr.administrative);
  PrintRow(16, 4, CP("Торговые расходы"), mo.selling, yr.selling);

  // The sign of the margin, not of the profit itself, picks the label; zero counts as a profit.
  const double q = st.operatingMargin;
  const std::string opLabel = q < 0 ? CP("Операционные убытки ") : CP("Операционная прибыль ");
  PrintRow(18, 4, opLabel, mo.operatingProfit, yr.operatingProfit);
  // After CP() a letter is one byte, so the size in bytes is also the width on the screen. The
  // loss label has 20 characters and puts the bracket at column 24, the profit label has 21 and
  // puts it at 25. UTF-8 text would push it much too far right.
  SetCursor(18, 4 + int(opLabel.size()));
  PrintHere("(", Colour(role::Text));
  PrintMargin(WholePercent(q));

  PrintRow(20, 4, CP("Прочие расходы"), mo.otherExpenses, yr.otherExpenses);
  PrintRow(21, 4, CP("Процентный доход"), mo.interestIncome, yr.interestIncome);

  const std::string preLabel = CP("Прибыль до уплаты налогов ");
  PrintRow(23, 4, preLabel, mo.profitBeforeTax, yr.profitBeforeTax);
  // The label is 26 characters long, so the bracket stands at column 30 and leaves room for the
  // margin before the rule at 37.
  SetCursor(23, 4 + int(preLabel.size()));
  PrintHere("(", Colour(role::Text));
  PrintMargin(WholePercent(st.preTaxMargin));

  FinishReportPage();
}
