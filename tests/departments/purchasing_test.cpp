#include "departments/departments.h"
#include "sim/game.h"
#include "sim/series.h"
#include "tests/departments/department_fixture.h"
#include "ui/colours.h"

namespace {

using testkit::Text;

class PurchasingTest : public DepartmentTest {};

TEST_F(PurchasingTest, Panel) {
  GameRecord& g = CurrentGame().record;
  g.revenue = 1000;
  g.holdingCost = 9000;
  g.supplierSearchBudget = 1000;  // with the holding cost ten times the revenue
  g.monthSeries[series::inventoryTurnsHistory][1] = 45;
  for (int m = 0; m <= 72; ++m) {
    for (int i = 1; i <= 4; ++i) g.monthSeries[LeadTimeSeries(i)][m] = static_cast<int16_t>(i + 1);
  }
  g.stock[6] = 12345;
  Play(PurchasingDepartment, "Esc");
  EXPECT_EQ(Text(6, 22, 11), " 4.5 за год");
  EXPECT_EQ(Text(9, 28, 9), "   $1,000");
  EXPECT_EQ(Text(11, 32, 6), "999.0%");
  // Products are made in the month: a delay of 1 whatever the series hold.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(Text(16 + i, 24, 3), "  " + std::to_string(i < 3 ? 1 : i - 1)) << i;
  EXPECT_EQ(Text(22, 31, 7), " 12,345");
  EXPECT_EQ(Text(22, 3, 6), "Краска");
}

TEST_F(PurchasingTest, ReserveLevelsStopAt0And9) {
  CurrentGame().record.reserveMonths[0] = 5;
  CurrentGame().record.reserveMonths[1] = 0;
  CurrentGame().record.projectedCashFlow = 777;
  std::string tenTimes;
  for (int k = 0; k < 10; ++k) tenTimes += " Enter";
  // Item 0 raised ten times; item 1 lowered twice; then leave both windows.
  Play(PurchasingDepartment,
       "Down Enter Enter" + tenTimes + " Esc Down Enter Down Enter Enter Esc Esc Esc");
  EXPECT_EQ(CurrentGame().record.reserveMonths[0], 9);
  EXPECT_EQ(CurrentGame().record.reserveMonths[1], 0);
  EXPECT_EQ(Text(16, 16, 3), "  9");
  EXPECT_EQ(Text(16, 20, 3), "   ");                   // the mark is gone
  EXPECT_EQ(Text(8, 50, 20), "════════════════════");  // the department frame is back
  EXPECT_EQ(double(CurrentGame().record.projectedCashFlow),
            777);  // reserve levels act at the month's end
}

TEST_F(PurchasingTest, ReserveWindowMarksTheItem) {
  // The snap is taken while the step menu waits.
  Play(PurchasingDepartment, "Down Enter Down Down Enter snap Down Enter Esc Esc Esc");
  EXPECT_TRUE(Showed("◄-"));
  EXPECT_TRUE(Showed("Увеличить"));
  EXPECT_EQ(CurrentGame().record.reserveMonths[2], 0);
  EXPECT_EQ(Text(18, 20, 3), "   ");
}

TEST_F(PurchasingTest, SupplierSearch) {
  const struct {
    double searching, budget;
    const char* script;
    double nowSearching, nowBudget;
  } cases[] = {
      {0, 0, "Enter Enter Esc", 1, 5000},        // starts on "ПОИСК"
      {1, 0, "Enter Right Enter Esc", 1, 5000},  // ordered again: the price again
      {1, 5000, "Enter Enter Esc", 0, 0},        // starts on "СТОП"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    CurrentGame().record.supplierSearch = c.searching;
    CurrentGame().record.supplierSearchBudget = c.budget;
    Play(PurchasingDepartment, c.script);
    EXPECT_EQ(double(CurrentGame().record.supplierSearch), c.nowSearching);
    EXPECT_EQ(double(CurrentGame().record.supplierSearchBudget), c.nowBudget);
    EXPECT_EQ(Text(9, 28, 9), c.nowBudget ? "   $5,000" : "       $0");
    EXPECT_EQ(Text(11, 32, 6), c.nowBudget ? "  5.0%" : "  0.0%");
  }
}

TEST_F(PurchasingTest, SearchCostShownOnlyWhileNotSearching) {
  Play(PurchasingDepartment, "Enter snap Esc Esc");
  EXPECT_TRUE(Showed("Стоимость: $5,000 в мес."));
  EXPECT_TRUE(RecordUnchanged());
  printed.clear();
  CurrentGame().record.supplierSearch = 1;
  Keep();
  Play(PurchasingDepartment, "Enter snap Esc Esc");
  EXPECT_FALSE(Showed("Стоимость: "));
  EXPECT_TRUE(RecordUnchanged());
}

}  // namespace
