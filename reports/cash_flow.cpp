// The cash-flow report of the month just simulated: from the opening cash
// through the receipts and payments to the closing cash.
#include <cmath>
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

// Both pictures end in column 61.
constexpr AmountColumn kAmounts{51, "$##,###,###"};
constexpr AmountColumn kWide{50, "$###,###,###"};

// A dash and a right-pointing triangle: the arrow that points at a line.
const std::string kArrow = {'-', 16};

}  // namespace

void ShowCashFlowReport() {
  const GameRecord& g = CurrentGame().record;
  const CashFlowReport c = ComputeCashFlow(g);

  ClearScreen(Colour(role::Background));
  DrawFrame(0, Colour(role::Frame), 1, 10, 24, 69);
  HLine(0, 3, 10, 69, Colour(role::Frame));
  PrintAt(2, 12, std::string(g.companyName, strnlen(g.companyName, sizeof g.companyName)),
          Colour(role::Text));
  ReportLabel(2, 36, "ОТЧЕТ О ДЕНЕЖНОМ ПОТОКЕ - ");
  MonthLabel(-1);

  kWide.Line(4, 16, "Денежные средства на начало месяца", c.openingCash);

  ReportLabel(6, 16, "Денежные поступления");
  kAmounts.Line(7, 18, "Новые займы", c.newLoans);
  // New borrowing is pointed out on both sides of its line.
  if (std::trunc(c.newLoans) != 0) {
    PrintTotalMark();
    PrintAt(7, 16, kArrow, Colour(role::Series1));
  }
  kAmounts.Line(8, 18, "Поступления по счетам", c.collections);
  kAmounts.Line(9, 18, "Процентный доход", c.interestIncome);
  kAmounts.Line(10, 16, "Сумма поступлений", c.totalReceipts);

  ReportLabel(12, 16, "Денежные расходы");
  kAmounts.Line(13, 18, "Общезаводские расходы", c.plantOverheads);
  kAmounts.Line(14, 18, "Проценты и банковская комиссия", c.interestAndCharges);
  kWide.Line(15, 18, "Оплата материалов и оборудования", c.materialsAndEquipment);
  kAmounts.Line(16, 18, "Заработная плата", c.wages);
  kAmounts.Line(17, 18, "Возврат займов", c.loanRepayments);
  kAmounts.Line(18, 18, "Торговые расходы", c.selling);
  kAmounts.Line(19, 16, "Сумма расходов", c.totalPayments);

  PrintAt(21, 12, " " + kArrow, Colour(role::Series1));
  PrintHere(CP(" Чистый денежный поток"), Colour(role::Text));
  PrintAmount(21, kWide.col, "+$##,###,###", c.netCashFlow);
  PrintTotalMark();

  kWide.Line(23, 16, "Денежные средства на конец месяца", c.closingCash);

  FinishReportPage();
}
