/*
 * Plays the three screens that set a monthly budget and compares the record and the printed panel
 * with expected values. The screens work alike, so one table of accessors and screen positions
 * lets the same two tests run over all of them: one enters new amounts, the other backs out. Two
 * further tests check the figures that engineering, quality and research derive from last month's
 * series.
 */
#include "departments/departments.h"
#include "sim/game.h"
#include "sim/series.h"
#include "tests/departments/department_fixture.h"

namespace {

using testkit::Text;

class BudgetsTest : public DepartmentTest {};

// Engineering, quality control and research: one budget each.
struct BudgetScreen {
  const char* name;
  void (*department)();
  // Packed fields cannot be reached through member pointers: accessors instead.
  double (*get)();
  void (*set)(double);
  int row, col;  // the budget; its share is on the next row
  int shareCol;
};
// The lambdas capture nothing, so they convert to plain function pointers, and they call
// CurrentGame() at the time of use.
const BudgetScreen kScreens[] = {
    {"engineering", EngineeringDepartment, [] { return double(CurrentGame().record.techBudget); },
     [](double v) { CurrentGame().record.techBudget = v; }, 10, 23, 27},
    {"quality", QualityDepartment, [] { return double(CurrentGame().record.qualityBudget); },
     [](double v) { CurrentGame().record.qualityBudget = v; }, 11, 20, 24},
    {"research", ResearchDepartment, [] { return double(CurrentGame().record.rdBudget); },
     [](double v) { CurrentGame().record.rdBudget = v; }, 12, 21, 25},
};

TEST_F(BudgetsTest, NewBudgetAndItsShare) {
  // The share is the amount over the revenue: 50000 of 1000 would be 5000% and stops at 999.0, and
  // 100 of 100000 gives 0.1%. With no revenue 5 shows as 500.0%.
  const struct {
    double revenue;
    const char* typed;
    double budget;
    const char* shown;
    const char* share;
  } cases[] = {
      {1000, "50000", 50000, "  $50,000", "999.0%"},  // capped
      {100000, "0000100", 100, "     $100", "  0.1%"},
      {100000, "0", 0, "       $0", "  0.0%"},
      {0, "5", 5, "       $5", "500.0%"},  // no revenue: the amount itself
  };
  for (const auto& s : kScreens) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(s.name) + " " + c.typed);
      // The framework calls SetUp once per test, so each case calls it again to drop the previous
      // screen and record.
      SetUp();
      CurrentGame().record.revenue = c.revenue;
      // 777 differs from all the typed amounts, so even a typed 0 has to be stored to pass.
      s.set(777);
      CurrentGame().record.projectedCashFlow = 12345;
      Play(s.department, std::string("Enter \"") + c.typed + "\" Enter Esc");
      EXPECT_EQ(s.get(), c.budget);
      EXPECT_EQ(Text(s.row, s.col, 9), c.shown);
      EXPECT_EQ(Text(s.row + 1, s.shareCol, 6), c.share);
      EXPECT_NE(CurrentGame().record.projectedCashFlow, 12345);
    }
  }
}

TEST_F(BudgetsTest, EscOrEmptyFieldKeepsTheBudget) {
  for (const auto& s : kScreens) {
    // The third script types a digit and deletes it, so the field is empty again when Enter comes;
    // that must not count as a budget of 0.
    for (const char* script : {"Enter Esc Esc", "Enter Enter Esc", "Enter \"9\" Bksp Enter Esc"}) {
      SCOPED_TRACE(std::string(s.name) + " " + script);
      s.set(777);
      // Taken after the 777 is set. The comparison covers the whole record, so the forecast must
      // stay as it was too.
      Keep();
      Play(s.department, script);
      EXPECT_TRUE(RecordUnchanged());
    }
  }
}

TEST_F(BudgetsTest, EngineeringProductTable) {
  GameRecord& g = CurrentGame().record;
  g.hoursFinal = 2.5;
  g.hoursSemiA = 1.25;
  g.yield[0] = 1.0;
  g.yield[1] = 0.9;
  g.yield[2] = 0.8;
  g.actual[0] = 1000;
  g.actual[1] = 1000;
  g.actual[2] = 500;
  g.unitCostCopy = 200;
  const int16_t prices[4] = {10, 20, 30, 40};
  // SetUp puts the month counter at 2, so the panel reads last month's entry, index 1. Series are
  // numbered from 1, the array from 0.
  for (int i = 1; i <= 4; ++i) g.monthSeries[MaterialPriceSeries(i)][1] = prices[i - 1];
  // Stored in hundredths: 1200 enters the scrap sum as 12.
  g.monthSeries[series::wageRateHistory][1] = 1200;
  g.hoursSemiB = 0.5;
  Play(EngineeringDepartment, "Esc");
  // A yield of 1.0 overflows its picture; no scrap then.
  // Hours, yield, scrap: 1000 x 0.1 x (10 + 20 + 12 x 1.25); 500 x 0.2 x (30 + 40 + 12 x 0.5).
  EXPECT_EQ(Text(15, 19, 21), "  2.5   %0.0%      $0");
  // 1.25 hours round to 1.3 on the screen, but the scrap uses the exact value: 100 units x 45 =
  // 4,500.
  EXPECT_EQ(Text(16, 19, 21), "  1.3   90.0%  $4,500");
  // 100 scrapped units x (70 + 6) = 7,600.
  EXPECT_EQ(Text(17, 19, 21), "  0.5   80.0%  $7,600");
}

TEST_F(BudgetsTest, IndexesOfQualityAndResearch) {
  // The index has two columns, so 100 does not fit and shows as "%0".
  const struct {
    int16_t index;
    const char* shown;
  } cases[] = {{100, "%0"}, {99, "99"}, {1, " 1"}};
  for (const auto& c : cases) {
    CurrentGame().record.monthSeries[series::satisfactionHistory][1] = c.index;
    CurrentGame().record.monthSeries[series::uniquenessHistory][1] = c.index;
    CurrentGame().record.scrapCost = 2500;
    CurrentGame().record.revenue = 10000;
    Play(QualityDepartment, "Esc");
    EXPECT_EQ(Text(15, 28, 2), c.shown);
    EXPECT_EQ(Text(16, 27, 9), "   $2,500");
    EXPECT_EQ(Text(17, 22, 6), " 25.0%");
    Play(ResearchDepartment, "Esc");
    EXPECT_EQ(Text(16, 32, 2), c.shown);
  }
}

}  // namespace
