// Quality control: the quality budget, customer satisfaction and scrap.
#include <iterator>

#include "data/game_record.h"
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/series.h"
#include "views/graphs.h"

namespace {

int16_t g_qualityPosition;

// Draws the amount and its share of revenue together, since the second follows from the first.
// Both the panel and BudgetDialog use it, so the two figures stay in step.
void PrintBudget() {
  ValueAt(11, 20, "$####,###", CurrentGame().record.qualityBudget);
  ShareAt(12, 24, CurrentGame().record.qualityBudget);
}

void DrawQualityPanel() {
  const GameRecord& g = CurrentGame().record;
  Label(11, 3, "Месячный бюджет: ");
  Label(12, 3, "Как доля от дохода:");
  PrintBudget();
  Label(14, 3, "Индекс удовлетворенности ");
  LabelValue(15, 3, "  потребителя (1-100):   ", "##",
             Hist(CurrentGame().record, series::satisfactionHistory, g.monthCounter - 1));
  LabelValue(16, 3, "Брак за последний месяц:", "$####,###", g.scrapCost);
  Label(17, 3, "Как доля от дохода:");
  // Printed where the label ended. The budget's share has a fixed column instead, because it is
  // reprinted later without its label.
  ValueHere("###.#%", RevenueShare(g.scrapCost));
}

// The order of the two tests matters: amount has no value until AskBudget succeeds, and || stops
// before SetQualityBudget if it does not. When either step fails, the panel and the forecast are
// left alone.
void BudgetDialog() {
  double amount;
  if (!AskBudget(14, &amount) || !SetQualityBudget(CurrentGame(), amount)) return;
  PrintBudget();
  RecomputeCashForecast(CurrentGame());
}

// The first entry is the only one that changes the game; the others each plot a pair of series.
const DepartmentItem kQualityItems[] = {
    {10, "Изменение месячного бюджета", BudgetDialog, true},
    {16, "Удовл.потребителя и Расх.на качество",
     [] { ShowGraph(series::satisfactionHistory, series::qualitySpendHistory); }, false},
    {17, "Удовл. потребителя и Доход",
     [] { ShowGraph(series::satisfactionHistory, series::revenueHistory); }, false},
    {18, "Расходы на качество и Доход",
     [] { ShowGraph(series::qualitySpendHistory, series::revenueHistory); }, false},
    {19, "Суммарный брак и Доход", [] { ShowGraph(series::scrapHistory, series::revenueHistory); },
     false},
};

}  // namespace

// The table holds one decision and four graphs but no reports, and reportsRow is 0.
void QualityDepartment() {
  static const Department d = {.title = "ОТДЕЛ КОНТРОЛЯ КАЧЕСТВА",
                               .top = 4,
                               .bottom = 21,
                               .graphsRow = 12,
                               .reportsRow = 0,
                               .column = 42,
                               .barWidth = 38,
                               .items = kQualityItems,
                               .count = static_cast<int>(std::size(kQualityItems)),
                               .position = &g_qualityPosition,
                               .drawPanel = DrawQualityPanel,
                               .enabled = nullptr};
  RunDepartment(d);
}
