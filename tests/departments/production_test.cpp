/*
 * Plays the production screen: opening and closing plants and switching overtime. The tests set
 * cash, loans and plant counts, answer the dialog by script, and check where the money was booked
 * and what the panel shows afterwards. Most figures come from the fixture: a credit limit of
 * 500,000, two open plants, and 3,750 units of capacity per plant and product.
 */
#include "departments/departments.h"
#include "sim/cash_forecast.h"
#include "sim/game.h"
#include "tests/departments/department_fixture.h"
#include "ui/colours.h"

namespace {

using testkit::Fg;
using testkit::Text;

class ProductionTest : public DepartmentTest {};

TEST_F(ProductionTest, OpeningAPlant) {
  // Cash goes first and loans fill the gap up to the credit limit. With 100,000 in cash and a
  // price of 120,000, loans rise by 20,000 to 470,000. With 50,000 in cash, loans of 430,000 leave
  // just the 70,000 needed; one dollar more of debt and the plant stays closed.
  const struct {
    const char* what;
    double cash, loans, closed, reopenCost;
    bool opened;
    double newCash, newLoans;
  } cases[] = {
      {"reopening borrows the rest", 100000, 450000, 1, 120000, true, 0, 470000},
      {"cash alone pays", 200000, 100000, 1, 120000, true, 80000, 100000},
      {"funds exactly the price", 50000, 430000, 1, 120000, true, 0, 500000},
      {"a dollar short", 50000, 430001, 1, 120000, false, 50000, 430001},
      {"loans above the limit: cash only", 100000, 600000, 1, 120000, false, 100000, 600000},
      {"a new plant when none is closed", 1000000, 0, 0, 120000, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    printed.clear();
    GameRecord& g = CurrentGame().record;
    g.cash = c.cash;
    g.loans = c.loans;
    g.plantsClosed = c.closed;
    g.reopenCost = c.reopenCost;
    // A closed plant is reopened before a new one is bought, so the count of closed plants decides
    // the price.
    const double price = c.closed ? c.reopenCost : g.newPlantCost;
    // The first snap catches the dialog with its price, the second the error window if there is
    // one; the wait lets that window close before Esc.
    Play(ProductionDepartment, "Down Enter snap Enter snap wait 6 Esc");
    EXPECT_DOUBLE_EQ(double(g.cash), c.newCash);
    EXPECT_DOUBLE_EQ(double(g.loans), c.newLoans);
    EXPECT_EQ(double(g.plantsOpen), c.opened ? 3 : 2);
    EXPECT_EQ(double(g.plantsClosed), c.opened ? 0 : c.closed);
    // Reopening is booked as paid for the month alone, while a new plant also raises the fixed
    // assets.
    const bool reopened = c.opened && c.closed;
    EXPECT_EQ(double(g.reopenPaid), reopened ? price : 0);
    EXPECT_EQ(double(g.fixedAssets), c.opened && !reopened ? price : 0);
    EXPECT_EQ(double(g.plantPurchasePaid), c.opened && !reopened ? price : 0);
    EXPECT_TRUE(Showed(c.closed ? "Расходы:   $120,000" : "Расходы: $1,000,000"));
    EXPECT_EQ(Showed("У Вас недостаточно денег или кредита!"), !c.opened);
    EXPECT_EQ(Text(9, 30, 3), c.opened ? "  3" : "  2");
    // Three plants x 3,750 = 11,250; a refused opening leaves 7,500.
    EXPECT_EQ(Text(16, 32, 7), c.opened ? " 11,250" : "  7,500");
  }
}

TEST_F(ProductionTest, NoAnswerChangesNothing) {
  for (const char* script : {"Down Enter Right Enter Esc", "Down Enter Esc Esc",
                             "Down Down Enter Right Enter Esc", "Down Down Enter Esc Esc"}) {
    SCOPED_TRACE(script);
    // The dialog computes the forecast again in any case: start from a fresh one.
    RecomputeCashForecast(CurrentGame());
    // Must follow the forecast, or the dialog's own computation would count as a change.
    Keep();
    Play(ProductionDepartment, script);
    EXPECT_TRUE(RecordUnchanged());
  }
}

TEST_F(ProductionTest, ClosingDownToTheMinimum) {
  // One plant above the minimum, so a single closing is allowed and the next is not.
  CurrentGame().record.plantsOpen = 3;
  CurrentGame().record.minPlantsOpen = 2;
  Play(ProductionDepartment, "Down Down Enter Enter Esc");
  EXPECT_EQ(double(CurrentGame().record.plantsOpen), 2);
  EXPECT_EQ(double(CurrentGame().record.plantsClosed), 1);
  // Closing a plant neither costs nor brings in cash.
  EXPECT_EQ(double(CurrentGame().record.cash), 200000);
  EXPECT_EQ(Text(10, 30, 3), "  1");
  // Two open at 20,000 and one closed at half of it.
  EXPECT_EQ(Text(11, 30, 9), "  $50,000");
  // At the minimum the item is shown disabled and the bar passes it.
  EXPECT_EQ(Fg(10, 45), Colour(role::MenuDisabled));
  Play(ProductionDepartment, "Down Down Up Up Esc");
  EXPECT_EQ(double(CurrentGame().record.plantsOpen), 2);
}

TEST_F(ProductionTest, Overtime) {
  Play(ProductionDepartment, "Enter Enter Esc");
  // Overtime adds half to the capacity: 2 x 3,750 x 1.5 = 11,250.
  EXPECT_EQ(CurrentGame().record.overtime[0], 1);
  EXPECT_EQ(Text(16, 16, 3), "Да ");
  EXPECT_EQ(Text(16, 32, 7), " 11,250");
  // The dialog starts on the first product again; one product per opening.
  Play(ProductionDepartment, "Enter Down Enter Enter Enter Esc");
  EXPECT_EQ(CurrentGame().record.overtime[1], 1);
  // The second opening of the dialog hit the first product, which already had overtime, so the
  // same key switched it off.
  EXPECT_EQ(CurrentGame().record.overtime[0], 0);
  EXPECT_EQ(Text(16, 16, 3), "Нет");
  EXPECT_EQ(Text(17, 16, 3), "Да ");
  // Without overtime the first product is back at two plants' normal capacity.
  EXPECT_EQ(Text(16, 32, 7), "  7,500");
}

}  // namespace
