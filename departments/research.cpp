// Research and development: the research budget and the product's uniqueness.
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

int16_t g_researchPosition;

// Called for the first drawing and again after a new budget, so amount and share come from the
// same stored value. The labels beside them are drawn by the panel alone.
void PrintBudget() {
  ValueAt(12, 21, "$####,###", CurrentGame().record.rdBudget);
  ShareAt(13, 25, CurrentGame().record.rdBudget);
}

void DrawResearchPanel() {
  Label(12, 3, "Месячный бюджет:  ");
  Label(13, 3, "Как доля от дохода:");
  PrintBudget();
  // The index is read one month before monthCounter, so a budget changed now does not alter this
  // figure and BudgetDialog need not reprint it.
  LabelValue(
      16, 3, "Индекс уникальности (1-100): ", "##",
      Hist(CurrentGame().record, series::uniquenessHistory, CurrentGame().record.monthCounter - 1));
}

// SetRdBudget runs only if AskBudget has filled amount; otherwise || returns first. The panel is
// redrawn from the record, not from the typed number, and the forecast follows once the budget is
// stored.
void BudgetDialog() {
  double amount;
  if (!AskBudget(15, &amount) || !SetRdBudget(CurrentGame(), amount)) return;
  PrintBudget();
  RecomputeCashForecast(CurrentGame());
}

const DepartmentItem kResearchItems[] = {
    {11, "Изменение месячного бюджета", BudgetDialog, true},
    {17, "Индекс уникальности и Доля рынка",
     [] { ShowGraph(series::uniquenessHistory, series::marketShareHistory); }, false},
    {18, "Расходы на ИР и Доход", [] { ShowGraph(series::rdSpendHistory, series::revenueHistory); },
     false},
};

}  // namespace

// As there are no report entries, reportsRow is 0, and no entry needs an enabled test.
void ResearchDepartment() {
  static const Department d = {.title = "ОТДЕЛ ИССЛЕДОВАНИЙ И РАЗРАБОТОК",
                               .top = 5,
                               .bottom = 20,
                               .graphsRow = 13,
                               .reportsRow = 0,
                               .column = 44,
                               .barWidth = 34,
                               .items = kResearchItems,
                               .count = static_cast<int>(std::size(kResearchItems)),
                               .position = &g_researchPosition,
                               .drawPanel = DrawResearchPanel,
                               .enabled = nullptr};
  RunDepartment(d);
}
