// The overhead analysis: the month's overheads item by item, each with its
// share of all overheads.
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

// A line of the page: a heading, an amount of the record, or the total.
struct OverheadLine {
  // The kind decides what the drawing loop does: a heading prints its label alone, an amount asks
  // its function for the figure, and the total takes the sum worked out beforehand.
  enum Kind { Heading, Amount, Total } kind;
  // Null for headings and for the total, so the kind must be checked before the call. The lambdas
  // in the table capture nothing, which lets them convert to plain function pointers.
  double (*amount)(const GameRecord&);  // Amount lines: the figure shown
  int row, col;
  // Held as UTF-8 and converted with CP() when printed.
  const char* label;
};

// Lines 0 to 13 stand in the left half of the page, 14 to 26 in the right.
const OverheadLine kLines[27] = {
    {OverheadLine::Heading, nullptr, 7, 3, "Производствен.расходы"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.supplierSearchCost; }, 8, 5,
     "Новые поставщики"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.depreciation; }, 9, 5, "Амортизация"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.idleCost; }, 10, 5, "Простои"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.techSpend; }, 11, 5, "Технологии"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.holdingCost; }, 12, 5,
     "Хранение запасов"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.overtimeCost; }, 13, 5,
     "Сверхурочные"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.qualitySpend; }, 14, 5,
     "Контроль качества"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.scrapCost; }, 15, 5, "Брак"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.productionOverhead; }, 16, 3,
     "ИТОГО"},
    {OverheadLine::Heading, nullptr, 18, 3, "Администрат. расходы"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.plantOverhead; }, 19, 5,
     "Общезаводск.расходы"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.rdSpend; }, 20, 5,
     "Исслед.и Разработки"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.adminOverhead; }, 21, 3, "ИТОГО"},
    {OverheadLine::Heading, nullptr, 7, 42, "Торговые расходы"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.advertisingExpense; }, 8, 44,
     "Реклама"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.commissions; }, 9, 44,
     "Комисс. торг.агентам"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.marketResearchExpense; }, 10, 44,
     "Исследование рынка"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.promotionExpense; }, 11, 44,
     "Продвижение товара"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.salesSalaryExpense; }, 12, 44,
     "Зарплата торг. служ."},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.sellingOverhead; }, 13, 42, "ИТОГО"},
    {OverheadLine::Heading, nullptr, 15, 42, "Прочие расходы"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.interestAndFees; }, 16, 44,
     "Проценты и комиссия"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.latePenalties; }, 17, 44,
     "Пени по счетам"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.discountsGiven; }, 18, 44,
     "Скидка по счетам"},
    {OverheadLine::Amount, [](const GameRecord& g) { return g.otherOverhead; }, 19, 42, "ИТОГО"},
    {OverheadLine::Total, nullptr, 21, 42, "Всего накл. расходов"},
};

// Adds the four section sums only. The single items are already inside them and would be counted
// twice.
double OverheadTotal(const GameRecord& g) {
  return g.productionOverhead + g.adminOverhead + g.sellingOverhead + g.otherOverhead;
}

}  // namespace

// Shares are taken of all overheads, not of the section an item stands in. The shares of the four
// section sums therefore make 100% together, apart from rounding.
void ShowOverheadAnalysis() {
  ClearScreen(Colour(role::Background));
  // The right half repeats the left one 40 columns further on: 24 and 35 become 64 and 75.
  const int rules[] = {24, 35, 64, 75};
  DrawFrame(0, Colour(role::Frame), 1, 1, 23, 80, 4, rules);
  VLine(0, 40, 3, 23, Colour(role::Frame));
  // Character 215 is ╫ in code page 866. It replaces one cell of the middle line, so it has to
  // come after VLine.
  PrintAt(5, 40, std::string(1, char(215)), Colour(role::Frame));
  PrintAt(2, 22, CP("АНАЛИЗ НАКЛАДНЫХ РАСХОДОВ -- "), Colour(role::Text));
  MonthLabel(-1);
  // `half` is the column offset of the page's half, 0 or 40, added to the positions of the left
  // one.
  for (int half : {0, 40}) {
    PrintAt(4, 9 + half, CP("Статья"), Colour(role::Text));
    PrintAt(4, 27 + half, CP("Кол-во"), Colour(role::Text));
    PrintAt(4, 36 + half, CP("Проц"), Colour(role::Text));
  }

  const GameRecord& g = CurrentGame().record;
  // Needed before the loop, since the first amount printed already shows its share. With section
  // sums of 400, 100, 300 and 200 the total is 1000, and an item of 50 shows 5%.
  const double total = OverheadTotal(g);
  // The 27 here is the size of kLines, and the 14 below is the index of its first line in the
  // right half. A line added to the table changes the first number, and one added on the left
  // changes both.
  for (int i = 0; i < 27; ++i) {
    const OverheadLine& line = kLines[i];
    PrintAt(line.row, line.col, CP(line.label), Colour(role::Text));
    // Must come before the amount is fetched, because a heading has no function to call.
    if (line.kind == OverheadLine::Heading) continue;
    // The half follows from the line's index and not from its column, so the order of the table
    // matters.
    const int half = i < 14 ? 0 : 40;
    const double amount = line.kind == OverheadLine::Total ? total : line.amount(g);
    // The nine characters fill columns 25 to 33, or 65 to 73 on the right, between the rules. The
    // share then starts at 36 or 76 and ends just before the middle line or the frame.
    PrintAmount(line.row, 25 + half, "$####,###", amount);
    // A month without any overheads has no shares to show.
    if (total == 0)
      PrintAt(line.row, 36 + half, NoValueField("###%"), Colour(role::Value));
    else
      PrintAmount(line.row, 36 + half, "###%", RealDiv(amount, total) * 100);
  }
  FinishReportPage();
}
