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
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/screen.h"
#include "views/month_label.h"

namespace {

// The picture is 12 characters wide, so amounts fill columns 47 to 58, inside the frame that ends
// at column 65. Every amount on the page uses it, which keeps the digits in line.
constexpr AmountColumn kAmounts{47, "$###,###,###"};

}  // namespace

// All figures are computed once, before anything is drawn, and the record is only read. A new line
// on the page needs a free row here and a field in BalanceSheet.
void ShowBalanceSheet() {
  const GameRecord& g = CurrentGame().record;
  const BalanceSheet b = ComputeBalanceSheet(g);

  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 1, 15, 24, 65);
  HLine(0, 3, 15, 65, Colour(role::Frame));
  // The name is a fixed-size array that may be filled to its last byte with no terminating zero,
  // so its length is bounded by the array.
  PrintAt(2, 18, std::string(g.companyName, strnlen(g.companyName, sizeof g.companyName)),
          Colour(role::Text));
  ReportLabel(2, 40, "СМЕТА КАПИТАЛА - ");
  // Prints at the cursor, so it must directly follow the heading it completes.
  MonthLabel(-1);

  ReportLabel(4, 18, "Активы");
  ReportLabel(5, 19, "Текущие активы");
  kAmounts.Line(6, 20, "Денежные средства", b.cash);
  kAmounts.Line(7, 20, "Счета к получению", b.receivables);
  kAmounts.Line(8, 20, "Товарно-материальные запасы", b.inventories);
  kAmounts.Line(9, 19, "Чистый основной капитал", b.fixedAssets);
  kAmounts.Total(10, 17, "Всего активов", b.totalAssets);

  ReportLabel(12, 17, "Пассивы");
  ReportLabel(13, 18, "Обязательства");
  kAmounts.Line(14, 20, "Счета к оплате", b.payables);
  kAmounts.Line(15, 20, "Займы", b.loans);
  kAmounts.Total(16, 18, "Всего обязательств", b.totalLiabilities);

  ReportLabel(18, 18, "Собственный капитал");
  kAmounts.Line(19, 20, "Акционерный капитал", b.shareCapital);
  kAmounts.Line(20, 20, "Нераспределенная прибыль", b.retainedEarnings);
  kAmounts.Total(21, 18, "Всего собственного капитала", b.totalEquity);
  kAmounts.Line(23, 17, "Всего пассивов", b.totalLiabilitiesAndEquity);

  FinishReportPage();
}
