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

constexpr AmountColumn kAmounts{47, "$###,###,###"};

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
  ReportLabel(2, 40, "СМЕТА КАПИТАЛА - ");
  MonthLabel(-1);

  ReportLabel(4, 18, "Активы");
  ReportLabel(5, 19, "Текущие активы");
  kAmounts.Line(6, 20, "Денежные средства", g.bookCash);
  kAmounts.Line(7, 20, "Счета к получению", g.receivables);
  kAmounts.Line(8, 20, "Товарно-материальные запасы", g.inventoryValue);
  kAmounts.Line(9, 19, "Чистый основной капитал", g.bookFixedAssets);
  kAmounts.Total(10, 17, "Всего активов", assets);

  ReportLabel(12, 17, "Пассивы");
  ReportLabel(13, 18, "Обязательства");
  kAmounts.Line(14, 20, "Счета к оплате", g.payables);
  kAmounts.Line(15, 20, "Займы", g.bookLoans);
  kAmounts.Total(16, 18, "Всего обязательств", liabilities);

  ReportLabel(18, 18, "Собственный капитал");
  kAmounts.Line(19, 20, "Акционерный капитал", g.shareCapital);
  kAmounts.Line(20, 20, "Нераспределенная прибыль", assets - g.shareCapital - liabilities);
  kAmounts.Total(21, 18, "Всего собственного капитала", equity);
  kAmounts.Line(23, 17, "Всего пассивов", liabilities + equity);

  FinishReportPage();
}
