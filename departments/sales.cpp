// Sales and marketing: the selling price, advertising, marketing services,
// promotion and the way the sales force is paid.
#include <cmath>
#include <iterator>

#include "data/game_record.h"
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "platform/cp866.h"
#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/message_windows.h"
#include "ui/picture.h"
#include "ui/screen.h"
#include "views/forecast.h"
#include "views/graphs.h"

namespace {

int16_t g_salesPosition;

// Market share and the competitor's price are read at this index, one before the month being
// planned.
int Latest() { return CurrentGame().record.monthCounter - 1; }
// The selling price is read here, at monthCounter itself, because it is a decision for the month
// about to be played.
int Coming() { return CurrentGame().record.monthCounter; }
bool Salaried() { return CurrentGame().record.salesForceSalaried() == 1.0; }

// Planned units times the coming month's price times the rate: 1,000 units at $50 and a rate of
// 0.05 give $2,500. A salaried sales force earns none. The result depends on the price, so a new
// price changes it too.
double Commission() {
  const GameRecord& g = CurrentGame().record;
  if (g.salesForceSalaried() != 0) return 0;
  return g.plannedSalesUnits * Hist(CurrentGame().record, series::priceHistory, Coming()) *
         g.commissionRate;
}

// The price at which the month's fixed costs are just covered.
double BreakEvenPrice() {
  // Fixed costs are spread over the planned units and the unit cost is added: $200,000 over 1,000
  // units is $200, and with a unit cost of $50 the result is $250.
  return RealDiv(MonthlyFixedCosts(CurrentGame(), false), CurrentGame().record.plannedSalesUnits) +
         CurrentGame().record.unitCost;
}

// Exactly one box gets the X. The other is written as a blank, which erases the mark left by the
// earlier choice.
void PrintSalesForceMarks() {
  const int text = Colour(role::Text);
  PrintAt(21, 17, Salaried() ? "X" : " ", text);
  PrintAt(21, 34, Salaried() ? " " : "X", text);
}

// After a decision: the forecast first, then the figures that follow from it.
void RefreshAfterDecision() {
  // Each decision dialog ends here once its own figure is reprinted. These two are redrawn every
  // time because price, spending and the way of paying can all move them.
  RecomputeCashForecast(CurrentGame());
  ValueAt(12, 29, "$##,###", BreakEvenPrice());
  ValueAt(18, 27, "$####,###", Commission());
}

// The dialogs later reprint single values at fixed columns, which must match where the labels here
// end. For the break-even price the label starts at column 6 and has 23 characters, hence column
// 29 in RefreshAfterDecision. Changing a label's length or start means changing those columns too.
void DrawSalesPanel() {
  const GameRecord& g = CurrentGame().record;
  // The share is stored in hundredths of a percent: 1,250 prints as 12.5%.
  LabelValue(8, 16, "Доля рынка:   ", "###.#%",
             Hist(CurrentGame().record, series::marketShareHistory, Latest()) / 100.0);
  LabelValue(10, 14, "Цена продажи:  ", "$##,###",
             Hist(CurrentGame().record, series::priceHistory, Coming()));
  LabelValue(11, 9, "Конкурентная цена:  ", "$##,###",
             Hist(CurrentGame().record, series::competitorPriceHistory, Latest()));
  LabelValue(12, 6, "Цена нулевой прибыли:  ", "$##,###", BreakEvenPrice());
  LabelValue(14, 8, "Расходы на рекламу:", "$####,###", g.advertisingBudget);
  LabelValue(15, 12, "Изучение рынка:", "$####,###", g.marketResearchSpend);
  LabelValue(16, 8, "Продвижение товара:", "$####,###", g.promotionSpend);
  LabelValue(17, 7, "Зарплата торг.служ.:", "$####,###", g.salesStaffSalaries);
  LabelValue(18, 7, "Комисс.торг.агентам:", "$####,###", Commission());
  const int frame = Colour(role::Frame);
  Label(21, 4, "Торг. служ.");
  // Each frame is three cells square around one mark: columns 16 to 18 here and 33 to 35 below,
  // with the X at columns 17 and 34 of row 21.
  DrawFrame(1, frame, 20, 16, 22, 18);
  Label(21, 21, "Торг.агенты");
  DrawFrame(1, frame, 20, 33, 22, 35);
  PrintSalesForceMarks();
}

void PriceDialog() {
  // The window stays open under the message of a refused price.
  DialogWindow w(11, 43, 15, 77);
  double price;
  if (!ReadAmount(13, "Введите новую цену:", 5, &price)) return;
  // Only an accepted price reaches the reprinting below. One that is too high gets a message, an
  // invalid one just ends the dialog, and in both cases the panel and the forecast are not
  // touched.
  switch (SetPrice(CurrentGame(), price)) {
    case PriceResult::TooHigh:
      ShowError(CP(" Цена слишком высока! Никто не купит Ваш товар! Введите новое значение."));
      return;
    case PriceResult::Invalid:
      return;
    case PriceResult::Accepted:
      break;
  }
  // Shows the price as the record now holds it, not the number typed.
  ValueAt(10, 29, "$##,###", Hist(CurrentGame().record, series::priceHistory, Coming()));
  RefreshAfterDecision();
}

// SetAdvertisingBudget is reached only when AskBudget has supplied an amount; a failure of either
// leaves the panel as it was.
void AdvertisingDialog() {
  double amount;
  if (!AskBudget(13, &amount) || !SetAdvertisingBudget(CurrentGame(), amount)) return;
  ValueAt(14, 27, "$####,###", CurrentGame().record.advertisingBudget);
  RefreshAfterDecision();
}

// A two-way choice with the cost shown while the service is not bought.
// Returns 0 or 1 as chosen, -1 on Esc.
int ServiceChoice(const char* line1, const char* line2, double spend, double price,
                  const char* options, int optionsCol, int width, int16_t firstCol) {
  DialogWindow w(11, 46, 20, 74);
  Label(12, 49, line1);
  Label(13, 49, line2);
  // Amounts below one dollar count as nothing spent: 0.40 truncates to 0 and the price is shown.
  if (std::trunc(spend) == 0) {
    Label(15, 50, "Стоимость: ");
    PrintHere(FormatPicture("$##,###,###", price), Colour(role::Value));
  }
  Label(17, optionsCol, options);
  Label(19, 51, "<Enter> - выбор.");
  // Not static, unlike the cells of the other dialogs, because the first column comes from the
  // caller.
  const int16_t cells[2][2] = {{17, firstCol}, {17, 62}};
  // Starts on the option that would change things: the second, which stops the service, when money
  // is being spent on it, otherwise the first.
  int16_t pos = spend != 0 ? 1 : 0;
  return DialogMenu(width, cells, 2, &pos);
}

// Choice 0 is "ДА", so i == 0 buys the service and 1 gives it up. -1 must be caught first, or Esc
// would count as a refusal and cancel a running service.
void ServicesDialog() {
  const GameRecord& g = CurrentGame().record;
  int i = ServiceChoice("Воспользоваться услугами", "  маркетинговых фирм ?", g.marketResearchSpend,
                        g.marketResearchPrice(), "ДА        НЕТ", 53, 5, 51);
  if (i < 0) return;
  SetMarketResearch(CurrentGame(), i == 0);
  ValueAt(15, 27, "$####,###", CurrentGame().record.marketResearchSpend);
  RefreshAfterDecision();
}

// Follows ServicesDialog step for step, with 0 for "НАЧАТЬ" and 1 for "ПРЕКРАТИТЬ".
void PromotionDialog() {
  const GameRecord& g = CurrentGame().record;
  // The "p" of "товаpа" is the Latin letter, as the game has it.
  int i = ServiceChoice("Кампания по продвижению", "   товаpа на рынок", g.promotionSpend,
                        g.promotionPrice(), "НАЧАТЬ      ПРЕКРАТИТЬ", 50, 10, 48);
  if (i < 0) return;
  SetPromotion(CurrentGame(), i == 0);
  ValueAt(16, 27, "$####,###", CurrentGame().record.promotionSpend);
  RefreshAfterDecision();
}

void SalesForceDialog() {
  const GameRecord& g = CurrentGame().record;
  DialogWindow w(12, 43, 21, 79);
  Label(13, 50, " Переместите курсор на");
  Label(14, 50, "выбранный способ оплаты");
  Label(15, 50, "    труда продавцов.");
  Label(16, 50, "Стоимость: ");
  // The cost of the other way of paying.
  if (g.salesForceSalaried() == 0) {
    PrintHere(FormatPicture("$##,###,###", g.salesStaffPayroll()), Colour(role::Value));
  } else {
    // The rate is stored as a fraction: 0.05 is shown as 5%.
    ValueHere("##%", g.commissionRate * 100);
    PrintHere(CP(" от продаж "), Colour(role::Value));
  }
  Label(18, 50, "ЗАРПЛАТА      КОМИССИОННЫЕ");
  Label(20, 51, "<Enter> - выбор.");
  static constexpr int16_t kCells[2][2] = {{18, 48}, {18, 64}};
  // The cursor starts on the way of paying not in use, the same one whose cost is shown above.
  int16_t pos = g.salesForceSalaried() != 0 ? 1 : 0;
  int i = DialogMenu(12, kCells, 2, &pos);
  if (i < 0) return;
  SetSalesForce(CurrentGame(), i == 0);
  // A switch moves cost between two rows. The salaries are reprinted here and the commission by
  // RefreshAfterDecision.
  ValueAt(17, 27, "$####,###", CurrentGame().record.salesStaffSalaries);
  PrintSalesForceMarks();
  RefreshAfterDecision();
}

// The first five entries are decisions, each ending in RefreshAfterDecision; the rest only show
// graphs or the demand forecast.
const DepartmentItem kSalesItems[] = {
    {7, "Изменение цены продажи", PriceDialog, true},
    {8, "Изменение расходов на рекламу", AdvertisingDialog, true},
    {9, "Услуги маркетинговых фирм", ServicesDialog, true},
    {10, "Продвижение товара", PromotionDialog, true},
    {11, "Тип продавцов", SalesForceDialog, true},
    {15, "Расходы на рекламу и Доля рынка",
     [] { ShowGraph(series::advertisingHistory, series::marketShareHistory); }, false},
    {16, "Доход и Цена продажи", [] { ShowGraph(series::revenueHistory, series::priceHistory); },
     false},
    {17, "Цена продажи и Доля рынка",
     [] { ShowGraph(series::priceHistory, series::marketShareHistory); }, false},
    {18, "Цена продажи и Конкурентная цена",
     [] { ShowGraph(series::priceHistory, series::competitorPriceHistory); }, false},
    {22, "Прогноз спроса", ShowDemandForecast, false},
};

}  // namespace

// All entries can be chosen at any time, so no enabled function is given.
void SalesDepartment() {
  static const Department d = {.title = "ОТДЕЛ СБЫТА И МАРКЕТИНГА",
                               .top = 2,
                               .bottom = 23,
                               .graphsRow = 12,
                               .reportsRow = 19,
                               .column = 44,
                               .barWidth = 34,
                               .items = kSalesItems,
                               .count = static_cast<int>(std::size(kSalesItems)),
                               .position = &g_salesPosition,
                               .drawPanel = DrawSalesPanel,
                               .enabled = nullptr};
  RunDepartment(d);
}
