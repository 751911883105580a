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

struct OverheadLine {
  int code;  // where the amount comes from (see OverheadAmount)
  int row, col;
  const char* label;
};

constexpr int kHeading = 400;
constexpr int kTotal = 304;

// Lines 0 to 13 stand in the left half of the page, 14 to 26 in the right.
constexpr OverheadLine kLines[27] = {
    {kHeading, 7, 3, "Производствен.расходы"},
    {40, 8, 5, "Новые поставщики"},
    {22, 9, 5, "Амортизация"},
    {30, 10, 5, "Простои"},
    {102, 11, 5, "Технологии"},
    {234, 12, 5, "Хранение запасов"},
    {31, 13, 5, "Сверхурочные"},
    {101, 14, 5, "Контроль качества"},
    {232, 15, 5, "Брак"},
    {300, 16, 3, "ИТОГО"},
    {kHeading, 18, 3, "Администрат. расходы"},
    {3, 19, 5, "Общезаводск.расходы"},
    {100, 20, 5, "Исслед.и Разработки"},
    {301, 21, 3, "ИТОГО"},
    {kHeading, 7, 42, "Торговые расходы"},
    {24, 8, 44, "Реклама"},
    {32, 9, 44, "Комисс. торг.агентам"},
    {42, 10, 44, "Исследование рынка"},
    {43, 11, 44, "Продвижение товара"},
    {6, 12, 44, "Зарплата торг. служ."},
    {302, 13, 42, "ИТОГО"},
    {kHeading, 15, 42, "Прочие расходы"},
    {26, 16, 44, "Проценты и комиссия"},
    {19, 17, 44, "Пени по счетам"},
    {9, 18, 44, "Скидка по счетам"},
    {303, 19, 42, "ИТОГО"},
    {kTotal, 21, 42, "Всего накл. расходов"},
};

double OverheadTotal() {
  return CurrentGame().record.productionOverhead + CurrentGame().record.adminOverhead +
         CurrentGame().record.sellingOverhead + CurrentGame().record.otherOverhead;
}

}  // namespace

// The codes name record fields; see reports.h.
double OverheadAmount(int code) {
  const GameRecord& g = CurrentGame().record;
  switch (code) {
    case 3:
      return g.plantOverhead;
    case 6:
      return g.salesSalaryExpense;
    case 9:
      return g.discountsGiven;
    case 19:
      return g.latePenalties;
    case 22:
      return g.depreciation;
    case 24:
      return g.advertisingExpense;
    case 26:
      return g.interestAndFees;
    case 30:
      return g.idleCost;
    case 31:
      return g.overtimeCost;
    case 32:
      return g.commissions;
    case 40:
      return g.supplierSearchCost;
    case 42:
      return g.marketResearchExpense;
    case 43:
      return g.promotionExpense;
    case 100:
      return g.rdSpend;
    case 101:
      return g.qualitySpend;
    case 102:
      return g.techSpend;
    case 232:
      return g.scrapCost;
    case 234:
      return g.holdingCost;
    case 300:
      return g.productionOverhead;
    case 301:
      return g.adminOverhead;
    case 302:
      return g.sellingOverhead;
    case 303:
      return g.otherOverhead;
    case kTotal:
      return OverheadTotal();
    default:
      return 0;
  }
}

void ShowOverheadAnalysis() {
  ClearScreen(Colour(role::Background));
  const int rules[] = {24, 35, 64, 75};
  DrawFrame(0, Colour(role::Frame), 1, 1, 23, 80, 4, rules);
  VLine(0, 40, 3, 23, Colour(role::Frame));
  PrintAt(5, 40, std::string(1, char(215)), Colour(role::Frame));
  PrintAt(2, 22, CP("АНАЛИЗ НАКЛАДНЫХ РАСХОДОВ -- "), Colour(role::Text));
  MonthLabel(-1);
  for (int half : {0, 40}) {
    PrintAt(4, 9 + half, CP("Статья"), Colour(role::Text));
    PrintAt(4, 27 + half, CP("Кол-во"), Colour(role::Text));
    PrintAt(4, 36 + half, CP("Проц"), Colour(role::Text));
  }

  const double total = OverheadTotal();
  for (int i = 0; i < 27; ++i) {
    const OverheadLine& line = kLines[i];
    PrintAt(line.row, line.col, CP(line.label), Colour(role::Text));
    if (line.code == kHeading) continue;
    const int half = i < 14 ? 0 : 40;
    const double amount = OverheadAmount(line.code);
    PrintAmount(line.row, 25 + half, "$####,###", amount);
    // A month without any overheads has no shares to show.
    if (total == 0)
      PrintAt(line.row, 36 + half, NoValueField("###%"), Colour(role::Value));
    else
      PrintAmount(line.row, 36 + half, "###%", RealDiv(amount, total) * 100);
  }
  FinishReportPage();
}
