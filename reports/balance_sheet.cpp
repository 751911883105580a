// The balance sheet at the end of the month just simulated. Retained earnings
// are what is left of the assets after the liabilities and the share capital,
// so the two sides always agree.
#include <cstring>
#include <string>

#include "data/game_record.h"
#include "platform/cp866.h"
#include "reports/report_page.h"
#include "reports/reports.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

constexpr int kAmountCol = 47;
constexpr char kAmount[] = "$###,###,###";

void Label(int row, int col, const char* utf8) { PrintAt(row, col, CP(utf8), Colour(role::Text)); }

void Line(int row, int col, const char* utf8, double amount) {
  Label(row, col, utf8);
  PrintAmount(row, kAmountCol, kAmount, amount);
}

void Total(int row, int col, const char* utf8, double amount) {
  Line(row, col, utf8, amount);
  PrintTotalMark();
}

}  // namespace

void ShowBalanceSheet() {
  const GameRecord& g = CurrentGame().record;
  const double assets = g.bookCash + g.receivables + g.inventoryValue + g.bookFixedAssets;
  const double liabilities = g.bookLoans + g.payables;
  const double equity = assets - liabilities;

  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 1, 15, 24, 65);
  HLine(0, 3, 15, 65, Colour(role::Frame));
  PrintAt(2, 18, std::string(g.companyName, strnlen(g.companyName, sizeof g.companyName)),
          Colour(role::Text));
  Label(2, 40, "СМЕТА КАПИТАЛА - ");
  MonthLabel(-1);

  Label(4, 18, "Активы");
  Label(5, 19, "Текущие активы");
  Line(6, 20, "Денежные средства", g.bookCash);
  Line(7, 20, "Счета к получению", g.receivables);
  Line(8, 20, "Товарно-материальные запасы", g.inventoryValue);
  Line(9, 19, "Чистый основной капитал", g.bookFixedAssets);
  Total(10, 17, "Всего активов", assets);

  Label(12, 17, "Пассивы");
  Label(13, 18, "Обязательства");
  Line(14, 20, "Счета к оплате", g.payables);
  Line(15, 20, "Займы", g.bookLoans);
  Total(16, 18, "Всего обязательств", liabilities);

  Label(18, 18, "Собственный капитал");
  Line(19, 20, "Акционерный капитал", g.shareCapital);
  Line(20, 20, "Нераспределенная прибыль", assets - g.shareCapital - liabilities);
  Total(21, 18, "Всего собственного капитала", equity);
  Line(23, 17, "Всего пассивов", liabilities + equity);

  FinishReportPage();
}
