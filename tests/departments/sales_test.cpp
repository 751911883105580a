/*
 * Drives the sales department screen with scripted keys and checks each decision twice: in the
 * game record and in the text drawn on the screen. The fixture fixes demand and stock first, so
 * that the amounts worked out from sales are known. Tests that loop over independent cases call
 * SetUp() again before each one. The tests that play the screen twice in a row rely on the record
 * left by the first run.
 */
#include "departments/departments.h"
#include "sim/game.h"
#include "sim/series.h"
#include "tests/departments/department_fixture.h"

namespace {

using testkit::Text;

class SalesTest : public DepartmentTest {
 protected:
  void SetUp() override {
    DepartmentTest::SetUp();
    // Expected sales of 500 units: the demand, with enough stock.
    CurrentGame().record.schedule[0][0] = 500;
    // Stock is twice the demand, so the demand of 500 sets the expected sales and not the stock.
    CurrentGame().record.stock[0] = 1000;
    Keep();
  }
};

// The highest price accepted here is $140: 141 is refused and the record keeps 90. Leading zeros
// are dropped, so "00120" is stored and shown as 120.
TEST_F(SalesTest, PriceAgainstTheCompetitor) {
  const struct {
    const char* typed;
    int16_t price;
    const char* shown;
    bool refused;
  } cases[] = {{"140", 140, "   $140", false},
               {"141", 90, "    $90", true},
               {"00120", 120, "   $120", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Without a fresh start the refused case would find the 140 of the case before it, not 90.
    SetUp();
    // Showed() must be false for the third case, so the refusal message printed by the second has
    // to go.
    printed.clear();
    Play(SalesDepartment, std::string("Enter \"") + c.typed + "\" Enter snap wait 6 Esc");
    EXPECT_EQ(CurrentGame().record.monthSeries[series::priceHistory][2], c.price);
    EXPECT_EQ(Text(10, 29, 7), c.shown);
    EXPECT_EQ(Showed("Цена слишком высока! Никто не купит Ваш товар! Введите новое значение."),
              c.refused);
    // The refused price stays in its window under the message.
    EXPECT_EQ(Showed(std::string("Введите новую цену:? ") + c.typed), c.refused);
  }
}

TEST_F(SalesTest, SpendingDecisions) {
  const struct {
    const char* script;
    // Each lambda returns double, so fields of different types fit one table.
    double (*field)();  // packed fields cannot be reached through member pointers
    double value;
    int row;
    const char* shown;
  } cases[] = {
      {"Down Enter \"5000\" Enter Esc",
       [] { return double(CurrentGame().record.advertisingBudget); }, 5000, 14, "   $5,000"},
      {"Down Down Enter Enter Esc", [] { return double(CurrentGame().record.marketResearchSpend); },
       12000, 15, "  $12,000"},
      {"Down Down Enter Right Enter Esc",
       [] { return double(CurrentGame().record.marketResearchSpend); }, 0, 15, "       $0"},
      {"Down Down Down Enter Enter Esc", [] { return double(CurrentGame().record.promotionSpend); },
       20000, 16, "  $20,000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    // A marker value: the test asks only that the screen replaces it with a newly computed cash
    // flow, not which amount that is.
    CurrentGame().record.projectedCashFlow = 12345;
    Play(SalesDepartment, c.script);
    EXPECT_EQ(c.field(), c.value);
    EXPECT_EQ(Text(c.row, 27, 9), c.shown);
    EXPECT_NE(double(CurrentGame().record.projectedCashFlow), 12345);
  }
}

// Worked through: 30,000 + 5,000 + 40,000 = 75,000 fixed cost; over 500 units that is $150 each,
// and the unit cost of $20 makes $170.
TEST_F(SalesTest, BreakEvenFollowsTheDecision) {
  CurrentGame().record.unitCost = 20;
  Play(SalesDepartment, "Down Enter \"5000\" Enter Esc");
  // Staff 30,000, advertising 5,000 and two plants at 20,000 over 500 units, plus $20.
  EXPECT_EQ(Text(12, 29, 7), "   $170");
}

TEST_F(SalesTest, BoughtServicesStartOnNoAndShowNoCost) {
  Play(SalesDepartment, "Down Down Enter snap Enter Esc");
  EXPECT_TRUE(Showed("Стоимость: $12,000"));
  EXPECT_EQ(double(CurrentGame().record.marketResearchSpend), 12000);
  // The cost line of the first run would otherwise still be found below.
  printed.clear();
  Play(SalesDepartment, "Down Down Enter snap Enter Esc");
  EXPECT_FALSE(Showed("Стоимость: "));
  EXPECT_EQ(double(CurrentGame().record.marketResearchSpend), 0);
}

TEST_F(SalesTest, SwitchingToAgents) {
  // Salaried staff: the dialog starts on the other way, commission.
  Play(SalesDepartment, "Down Down Down Down Enter snap Enter Esc");
  EXPECT_TRUE(Showed("Стоимость:  5% от продаж"));
  EXPECT_EQ(CurrentGame().record.salesForceSalaried(), 0);
  EXPECT_EQ(double(CurrentGame().record.salesStaffSalaries), 0);
  EXPECT_EQ(Text(17, 27, 9), "       $0");
  EXPECT_EQ(Text(18, 27, 9), "   $2,250");  // 500 units at $90, 5 %
  // The X marks the way of selling in force: column 17 for salaried staff, column 34 for agents.
  EXPECT_EQ(Text(21, 17, 1), " ");
  EXPECT_EQ(Text(21, 34, 1), "X");
  printed.clear();
  // The same keys switch back, because the dialog again starts on the way not in force.
  Play(SalesDepartment, "Down Down Down Down Enter snap Enter Esc");
  EXPECT_TRUE(Showed("Стоимость: $30,000"));
  EXPECT_EQ(CurrentGame().record.salesForceSalaried(), 1);
  EXPECT_EQ(double(CurrentGame().record.salesStaffSalaries), 30000);
  EXPECT_EQ(Text(18, 27, 9), "       $0");
  EXPECT_EQ(Text(21, 17, 1), "X");
  EXPECT_EQ(Text(21, 34, 1), " ");
}

// Two of the scripts confirm with Enter without typing anything; that must leave the record as it
// was too.
TEST_F(SalesTest, EscInEveryDialogChangesNothing) {
  for (const char* script : {"Enter Esc Esc", "Enter Enter Esc", "Down Enter Esc Esc",
                             "Down Enter Enter Esc", "Down Down Enter Esc Esc",
                             "Down Down Down Enter Esc Esc", "Down Down Down Down Enter Esc Esc"}) {
    SCOPED_TRACE(script);
    Play(SalesDepartment, script);
    EXPECT_TRUE(RecordUnchanged());
  }
}

}  // namespace
