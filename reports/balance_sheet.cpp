// The balance sheet at the end of the month just simulated. Retained earnings
// are what is left of the assets after the liabilities and the share capital,
// so the two sides always agree.
#include <cstring>
#include <string>

#include "data/game_record.h"
#include "data/statements.h"
#include "platform/cp866.h"
#include "reports/report_page.h"
#include "reports/reports.h"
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
  const GameRecord& g = g_game;
  const BalanceSheet b = ComputeBalanceSheet(g);

  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 1, 15, 24, 65);
  HLine(0, 3, 15, 65, Colour(role::Frame));
  PrintAt(2, 18, std::string(g.companyName, strnlen(g.companyName, sizeof g.companyName)),
          Colour(role::Text));
  Label(2, 40, "СМЕТА КАПИТАЛА - ");
  MonthLabel(-1);

  Label(4, 18, "Активы");
  Label(5, 19, "Текущие активы");
  Line(6, 20, "Денежные средства", b.cash);
  Line(7, 20, "Счета к получению", b.receivables);
  Line(8, 20, "Товарно-материальные запасы", b.inventories);
  Line(9, 19, "Чистый основной капитал", b.fixedAssets);
  Total(10, 17, "Всего активов", b.totalAssets);

  Label(12, 17, "Пассивы");
  Label(13, 18, "Обязательства");
  Line(14, 20, "Счета к оплате", b.payables);
  Line(15, 20, "Займы", b.loans);
  Total(16, 18, "Всего обязательств", b.totalLiabilities);

  Label(18, 18, "Собственный капитал");
  Line(19, 20, "Акционерный капитал", b.shareCapital);
  Line(20, 20, "Нераспределенная прибыль", b.retainedEarnings);
  Total(21, 18, "Всего собственного капитала", b.totalEquity);
  Line(23, 17, "Всего пассивов", b.totalLiabilitiesAndEquity);

  FinishReportPage();
}
