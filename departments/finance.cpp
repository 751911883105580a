// Finance: cash and credit, the payment period of payables, the discount on
// receivables and loan repayments.
#include <iterator>

#include "data/game_record.h"
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "platform/cp866.h"
#include "reports/operations_reports.h"
#include "reports/reports.h"
#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "ui/colours.h"
#include "ui/fields.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/graphs.h"

namespace {

int16_t g_financePosition;

constexpr const char* kMoney = "$###,###,###";
constexpr const char* kFlow = "+$##,###,###";

// Loans may stand above the limit, and the unused credit is then 0: 100,000 - 120,000 is not shown
// as a negative sum.
double UnusedCredit() {
  double unused = CurrentGame().record.creditLimit - CurrentGame().record.loans;
  return unused > 0 ? unused : 0.0;
}

// Column of the "X" in the box of the current discount (row 18) and its option.
int DiscountOption() {
  const GameRecord& g = CurrentGame().record;
  // Zero is tested first, then option 1; a rate equal to neither counts as option 2.
  if (g.receivablesDiscount == 0) return 0;
  return g.receivablesDiscount == g.discountOption1 ? 1 : 2;
}
// Gives column 24, 30 or 36, the single inner cell of the three-wide boxes that start at column 23
// + 6k.
int DiscountMarkCol() { return 24 + 6 * DiscountOption(); }

// The payment period 30, 60 or 90 days as option 0..2 (other values count as
// the nearest option, so that a menu always has an item to start on).
int PayablesOption() {
  // The cast drops the fraction and the result is then held to 0..2: 60 days give 1, 75 also give
  // 1, 0 days give -1 and so 0, 120 give 3 and so 2.
  int k = static_cast<int>((CurrentGame().record.payablesDays - 30) / 30);
  return k < 0 ? 0 : k > 2 ? 2 : k;
}
int PayablesMarkCol() { return 24 + 6 * PayablesOption(); }

void Mark(int row, int col, const char* text) { PrintAt(row, col, text, Colour(role::Text)); }

void PrintProjectedFlow() { ValueAt(14, 27, kFlow, CurrentGame().record.projectedCashFlow); }

void DrawFinancePanel() {
  const GameRecord& g = CurrentGame().record;
  // Each label here starts where its text ends just before column 27, as with 6 + 21 characters in
  // this one. The dialogs reprint their values at column 27, so a label whose length changes needs
  // a new start column.
  LabelValue(6, 6, "Ден.средства в банке:", kMoney, g.cash);
  LabelValue(8, 3, "Объем кредитного лимита:", kMoney, g.creditLimit);
  LabelValue(10, 21, "Займы:", kMoney, g.loans);
  LabelValue(12, 3, "Неиспользованный кредит:", kMoney, UnusedCredit());
  LabelValue(14, 8, "Прогноз ден.потока:", kFlow, g.projectedCashFlow);
  LabelValue(16, 10, "Период получения:", "###", g.collectionDays);
  PrintHere(CP(" дней"), Colour(role::Value));

  const int frame = Colour(role::Frame), text = Colour(role::Text);
  Label(18, 3, "Скидка по счетам:");
  const double rates[3] = {0, g.discountOption1, g.discountOption2};
  for (int k = 0; k < 3; ++k) {
    DrawFrame(1, frame, 17, 23 + 6 * k, 19, 25 + 6 * k);
    SetCursor(18, 26 + 6 * k);
    FormatPicture("#%", rates[k] * 100, text);
  }
  Mark(18, DiscountMarkCol(), "X");

  Label(20, 4, "Период оплаты");
  Label(21, 4, "счетов (в днях):");
  for (int k = 0; k < 3; ++k) {
    DrawFrame(1, frame, 20, 23 + 6 * k, 22, 25 + 6 * k);
    SetCursor(21, 26 + 6 * k);
    FormatPicture("##", 30 + 30 * k, text);
  }
  Mark(21, PayablesMarkCol(), "X");
}

// Used by both option dialogs. Each cell lies one column left of the printed option (52, 60, 68),
// so a bar of width 4 covers two characters with a blank on either side.
constexpr int16_t kThreeOptions[3][2] = {{13, 51}, {13, 59}, {13, 67}};

void PayablesDialog() {
  DialogWindow w(8, 43, 16, 78);
  Label(9, 49, "Передвиньте   курсор   на");
  Label(10, 45, "выбранный  период  оплаты счетов.");
  Label(11, 46, "Пени составляют ");
  FormatPicture("#.#%", CurrentGame().record.latePenaltyRate * 100, Colour(role::Text));
  Label(11, 68, "в месяц.");
  Label(13, 52, "30      60      90");
  Label(15, 52, "<Enter> - выбор.");
  // The bar starts on the option in force and moves in a local variable, so a cancelled move is
  // not remembered.
  int16_t pos = static_cast<int16_t>(PayablesOption());
  int i = DialogMenu(4, kThreeOptions, 3, &pos);
  if (i >= 0) {
    // The old mark must go before the setter runs: PayablesMarkCol reads the record and would
    // afterwards give the new column, leaving two marks on the panel.
    Mark(21, PayablesMarkCol(), " ");
    SetPayablesPeriod(CurrentGame(), i);
    Mark(21, PayablesMarkCol(), "X");
  }
  // The forecast is shown again even when the period stays.
  RecomputeCashForecast(CurrentGame());
  // The window is still open here. It starts at column 43 and the flow ends at column 38, so
  // closing the window does not restore old cells over the new figure.
  PrintProjectedFlow();
}

void DiscountDialog() {
  const GameRecord& g = CurrentGame().record;
  DialogWindow w(9, 43, 16, 78);
  Label(10, 48, "Передвиньте  курсор  на");
  Label(11, 48, "выбранный уровень скидки.");
  const double rates[3] = {0, g.discountOption1, g.discountOption2};
  for (int k = 0; k < 3; ++k) ValueAt(13, 52 + 8 * k, "#%", rates[k] * 100);
  Label(15, 52, "<Enter> - выбор.");
  int16_t pos = static_cast<int16_t>(DiscountOption());
  int i = DialogMenu(4, kThreeOptions, 3, &pos);
  if (i >= 0) {
    // As in PayablesDialog, the mark is erased while the record still holds the old rate.
    Mark(18, DiscountMarkCol(), " ");
    SetReceivablesDiscount(CurrentGame(), i);
    Mark(18, DiscountMarkCol(), "X");
  }
  RecomputeCashForecast(CurrentGame());
  PrintProjectedFlow();
}

void RepaymentDialog() {
  DialogWindow w(9, 42, 14, 79);
  Label(11, 47, "Введите объем возвращаемого");
  SetCursor(12, 51);
  const NumberEntry a = NumberField(CP("займа:"), 10, Colour(role::Text), Colour(role::FieldText),
                                    Colour(role::FieldBack));
  // Nothing was typed, so figures and forecast stay as they are; the destructor of w closes the
  // window on this path too.
  if (!a.entered()) return;
  switch (RepayLoans(CurrentGame(), a.value)) {
    case RepayResult::NotEnoughCash:
      ShowError(CP(" У Вас нет такой суммы денeг! "));  // the "e" is Latin, as the game has it
      break;
    case RepayResult::MoreThanLoans:
      ShowError(CP(" Не возвращайте банку больше, чем Вы занимали! "));
      break;
    case RepayResult::Accepted:
      break;
  }
  // Reached after a refusal as well as after a repayment, so the figures are printed again from
  // the record in both cases.
  const GameRecord& g = CurrentGame().record;
  ValueAt(6, 27, kMoney, g.cash);
  ValueAt(10, 27, kMoney, g.loans);
  ValueAt(12, 27, kMoney, UnusedCredit());
  RecomputeCashForecast(CurrentGame());
  PrintProjectedFlow();
}

// The place in this array is the item number FinanceEnabled tests: the repayment is item 2, so
// adding or moving entries before it needs a change there. The rows must also fit the boxes set by
// graphsRow and reportsRow in FinanceDepartment.
const DepartmentItem kFinanceItems[] = {
    {6, "Период оплаты счетов", PayablesDialog, true},
    {7, "Скидка по счетам к получению", DiscountDialog, true},
    {8, "Возврат займов", RepaymentDialog, true},
    {12, "Прибыль и Доход", [] { ShowGraph(series::profitHistory, series::revenueHistory); },
     false},
    {13, "Счета к получению и к оплате",
     [] { ShowGraph(series::receivablesHistory, series::payablesHistory); }, false},
    {17, "Денежный поток", ShowCashFlowReport, false},
    {18, "Краткий поквартальный отчет", ShowQuarterlySummary, false},
    {19, "Смета доходов и расходов", ShowIncomeStatement, false},
    {20, "Анализ себестоимости продукции", ShowCostAnalysis, false},
    {21, "Анализ накладных расходов", ShowOverheadAnalysis, false},
    {22, "Смета капитала", ShowBalanceSheet, false},
};

// The repayment is offered only while the loans show as a dollar or more.
bool FinanceEnabled(int item) { return item != 2 || CanRepayLoans(CurrentGame()); }

}  // namespace

void FinanceDepartment() {
  static const Department d = {.title = "ФИНАНСОВЫЙ ОТДЕЛ",
                               .top = 1,
                               .bottom = 23,
                               .graphsRow = 9,
                               .reportsRow = 14,
                               .column = 44,
                               .barWidth = 34,
                               .items = kFinanceItems,
                               .count = static_cast<int>(std::size(kFinanceItems)),
                               .position = &g_financePosition,
                               .drawPanel = DrawFinancePanel,
                               .enabled = FinanceEnabled};
  RunDepartment(d);
}
