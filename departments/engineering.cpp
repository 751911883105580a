// Engineering: the technology budget, labour hours, yields and scrap.
#include <iterator>

#include "data/game_record.h"
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "sim/cash_forecast.h"
#include "sim/decisions.h"
#include "sim/game.h"
#include "sim/series.h"
#include "ui/colours.h"
#include "ui/screen.h"
#include "views/graphs.h"

namespace {

int16_t g_engineeringPosition;

int Latest() { return CurrentGame().record.monthCounter - 1; }

// Direct cost of one unit of product i in the last simulated month.
double UnitDirectCost(int i) {
  const GameRecord& g = CurrentGame().record;
  // Product 0 has its unit cost ready in the record; only products 1 and 2 are built up from
  // materials and labour.
  if (i == 0) return g.unitCostCopy;
  const int m = Latest();
  const int first = i == 1 ? 1 : 3;  // A takes materials 1 and 2, B materials 3 and 4
  const int materials = Hist(CurrentGame().record, MaterialPriceSeries(first), m) +
                        Hist(CurrentGame().record, MaterialPriceSeries(first + 1), m);
  const double hours = i == 1 ? g.hoursSemiA : g.hoursSemiB;
  // The stored wage is divided by 100 before it meets the hours: materials of 40, a stored wage of
  // 850 and 2 hours give 40 + 8.50 * 2 = 57.
  return materials + Hist(CurrentGame().record, series::wageRateHistory, m) / 100.0 * hours;
}

// Also called by BudgetDialog to refresh these two figures in place, because a decision does not
// redraw the panel. The cells must match the labels in DrawEngineeringPanel.
void PrintBudget() {
  ValueAt(10, 23, "$####,###", CurrentGame().record.techBudget);
  ShareAt(11, 27, CurrentGame().record.techBudget);
}

void DrawEngineeringPanel() {
  const GameRecord& g = CurrentGame().record;
  Label(10, 4, "Месячный бюджет:   ");
  Label(11, 4, "Как доля от дохода:");
  PrintBudget();
  Label(13, 3, "ТИП ПРОДУКТА   ЧАС/ЕД  ВЫХОД   БРАК $");
  Label(14, 3, "------------   ------  -----  -------");
  // The index order is shared with ItemName, actual, yield and UnitDirectCost: 0 is the final
  // product, 1 is A, 2 is B.
  const double hours[3] = {g.hoursFinal, g.hoursSemiA, g.hoursSemiB};
  for (int i = 0; i < 3; ++i) {
    PrintAt(15 + i, 3, ItemName(CurrentGame().record, i), Colour(role::Text));
    // Scrap, printed next, is the lost part of the output at unit direct cost: 1,000 units at
    // yield 0.95 and cost 57 lose 1,000 * 0.05 * 57 = 2,850.
    ValueAt(15 + i, 19, "###.#", hours[i]);
    // The scrap field's first cell is the yield's last one: the yield goes on
    // top so that its "%" stays.
    ValueAt(15 + i, 31, "$####,###", g.actual[i] * (1 - g.yield[i]) * UnitDirectCost(i));
    ValueAt(15 + i, 27, "##.#%", g.yield[i] * 100);
  }
}

void BudgetDialog() {
  double amount;
  // amount has no value until AskBudget returns true, so the order of the two tests matters. On
  // Esc, an empty entry or a refusal by SetTechBudget, neither panel nor forecast is touched.
  if (!AskBudget(14, &amount) || !SetTechBudget(CurrentGame(), amount)) return;
  PrintBudget();
  RecomputeCashForecast(CurrentGame());
}

const DepartmentItem kEngineeringItems[] = {
    {10, "Изменение месячного бюджета", BudgetDialog, true},
    {16, "Расходы на технологию и Доход",
     [] { ShowGraph(series::techSpendHistory, series::revenueHistory); }, false},
    {17, "Суммарный брак и Доход", [] { ShowGraph(series::scrapHistory, series::revenueHistory); },
     false},
    {18, "Удельная трудоемкость", [] { ShowGraph(series::unitHoursHistory); }, false},
};

}  // namespace

void EngineeringDepartment() {
  static const Department d = {.title = "ТЕХНОЛОГИЧЕСКИЙ ОТДЕЛ",
                               .top = 4,
                               .bottom = 22,
                               .graphsRow = 12,
                               .reportsRow = 0,
                               .column = 44,
                               .barWidth = 34,
                               .items = kEngineeringItems,
                               .count = static_cast<int>(std::size(kEngineeringItems)),
                               .position = &g_engineeringPosition,
                               .drawPanel = DrawEngineeringPanel,
                               .enabled = nullptr};
  RunDepartment(d);
}
