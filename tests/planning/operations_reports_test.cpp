/*
 * Fills a game record, runs a report screen with a key script and reads the figures back from the
 * text page. The cases cover monthly schedules with their menu, shortages, labour bars and unit
 * cost. Checks placed after a run see the last page drawn, so those that follow a loop depend on
 * its final case. Cases in one loop share the record, so a case sets again the fields it varies.
 */
#include "reports/operations_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "tests/planning/planning_fixture.h"
#include "ui/colours.h"

namespace {

class OperationsReportsTest : public PlanningScreenTest {
 protected:
  // The base set-up clears the record, so the names can only be written after it.
  void SetUp() override {
    PlanningScreenTest::SetUp();
    for (int k = 0; k < 7; ++k) SetName(k, kNames[k]);
  }
  // In item order: 0 is the finished product, 1 and 2 the semi-finished items, 3 to 6 the
  // materials. Item numbers passed to the screens and indices into stock, planned and actual
  // follow this order.
  static constexpr const char* kNames[7] = {"Изделие", "Узел А",  "Узел Б", "Сталь",
                                            "Медь",    "Пластик", "Стекло"};
};

// Figures of one schedule row, month by month.
std::vector<std::string> ScheduleRow(int row) {
  // Each figure is six wide with one column of separator, so month i starts at column 7 * i + 23:
  // month 0 at 23, month 7 at 72. The spaces are kept, so alignment is compared too.
  std::vector<std::string> v;
  for (int i = 0; i < 8; ++i) v.push_back(testkit::Text(row, 7 * i + 23, 6));
  return v;
}

TEST_F(OperationsReportsTest, ClosingStockRunsOnFromMonthToMonth) {
  CurrentGame().record.stock[0] = 100.7;
  for (int i = 0; i < 8; ++i) CurrentGame().record.schedule[i][0] = 30;
  Run("Esc", [] { ShowSchedule(0); });
  // Nothing is produced, so 30 leaves the stock every month: 100.7 - 30 shows as 70. The steps are
  // 30 down to 10 and 29 from there on, so the row isn't 100.7 less multiples of 30, which would
  // give -49 in the fifth month, not -48.
  EXPECT_EQ(ScheduleRow(15), (std::vector<std::string>{"    70", "    40", "    10", "   -19",
                                                       "   -48", "   -77", "  -106", "  -135"}));
  // The opening stock is rounded here, 100.7 to 101, and only the first month shows one; the
  // second has dashes.
  EXPECT_EQ(testkit::Text(9, 23, 13), "   101│ ---- ");
}

TEST_F(OperationsReportsTest, ScrapOfProductsComesOffTheStock) {
  CurrentGame().record.stock[1] = 50;
  CurrentGame().record.yield[1] = 0.9;
  CurrentGame().record.schedule[0][1] = 80;  // final assembly needs 80 of A
  CurrentGame().record.schedule[0][2] = 100;
  Run("Esc", [] { ShowSchedule(1); });
  EXPECT_EQ(testkit::Text(7, 23, 6), "    80");
  EXPECT_EQ(testkit::Text(11, 23, 6), "   100");
  EXPECT_EQ(testkit::Text(13, 23, 6), "    10");
  // 50 in stock + 100 produced - 10 scrapped (a yield of 0.9) - 80 needed = 60.
  EXPECT_EQ(testkit::Text(15, 23, 6), "    60");
}

TEST_F(OperationsReportsTest, PagesOfTheSevenItems) {
  struct Case {
    int item;
    const char* title;
    int needColumn;
    const char* supplyLabel;
    int closingRow;
  } cases[] = {
      {0, "КАЛЕНДАРНЫЙ ПЛАН ПРОИЗВОДСТВА ГОТОВЫХ ИЗДЕЛИЙ", 0, "Производство", 15},
      {2, "КАЛЕНДАРНЫЙ ПЛАН ПРОИЗВОДСТВА ПОЛУФАБРИКАТА  Узел Б", 1, "Производство", 15},
      {3, "КАЛЕНДАРНЫЙ ПЛАН ПОСТАВОК МАТЕРИАЛА  Сталь", 2, "Заказано", 13},
      {6, "КАЛЕНДАРНЫЙ ПЛАН ПОСТАВОК МАТЕРИАЛА  Стекло", 3, "Заказано", 13},
  };
  // Month 2 gets a different value in every column, 100 to 107, so a printed figure tells which
  // column it was read from.
  for (int c = 0; c < 8; ++c) CurrentGame().record.schedule[2][c] = static_cast<int16_t>(100 + c);
  CurrentGame().record.reserveMonthsInt[6] = 3;
  CurrentGame().record.orders = 1200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Run("Esc", [&] { ShowSchedule(c.item); });
    // Counted in CP866, where a character is one byte; the UTF-8 length would be too large for
    // screen columns.
    const int len = static_cast<int>(CP(c.title).size());
    EXPECT_EQ(Trimmed(3, 3, 75), c.title);
    // The title is centred on column 41: the first one has 45 characters and must start at 41 - 22
    // = 19.
    EXPECT_EQ(Trimmed(3, 41 - len / 2, len), c.title);
    EXPECT_EQ(Trimmed(7, 3, 19), c.item == 0 ? "План продаж" : "Потребность");
    // Column 37 is month 2. Both semi-finished items take their need from column 1, the output of
    // the finished product, while item 3 reads column 2 and item 6 column 3.
    EXPECT_EQ(Trimmed(7, 37, 6), std::to_string(100 + c.needColumn));
    EXPECT_EQ(Trimmed(11, 3, 19), c.supplyLabel);
    // An item's own supply is in column item + 1, so item 2 shows 103.
    EXPECT_EQ(Trimmed(11, 37, 6), std::to_string(101 + c.item));
    // Materials have no scrap line, so their closing stock moves up from row 15 to row 13 and the
    // frame ends two rows earlier.
    EXPECT_EQ(Trimmed(13, 3, 19), c.closingRow == 13 ? "Конечный запас" : "Брак");
    EXPECT_EQ(Trimmed(c.closingRow, 3, 19), "Конечный запас");
    EXPECT_EQ(testkit::Text(c.closingRow + 1, 2, 1), "╚");
  }
  // Still the page of item 6, the last case: a reserve of 3 months at 1,200 orders gives 3,600.
  EXPECT_EQ(Trimmed(20, 25, 20), "запас  (3 мес.)");
  EXPECT_EQ(Trimmed(20, 48, 9), "3,600");
}

TEST_F(OperationsReportsTest, CapacityWarning) {
  struct Case {
    const char* what;
    int item;
    double overtime;
    int supply;
    bool warned;
  } cases[] = {
      {"a plan at the capacity", 0, 0, 2000, false},
      {"one unit above", 0, 0, 2001, true},
      {"at the capacity with overtime", 2, 1, 3000, false},
      {"above it with overtime", 2, 1, 3001, true},
  };
  CurrentGame().record.plantsOpen = 2;
  // Two plants at 1,000 make 2,000 units a month; with overtime at 1 the limit in the cases is
  // 3,000, half as much again. Reaching the limit gives no warning, one unit more does.
  for (double& c : CurrentGame().record.capacityPerPlant) c = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentGame().record.overtime[c.item] = c.overtime;
    // Only month 5 is over the limit, so the warning can't rest on the first month alone.
    CurrentGame().record.schedule[5][c.item + 1] = static_cast<int16_t>(c.supply);
    Run("Esc", [&] { ShowSchedule(c.item); });
    EXPECT_EQ(Trimmed(23, 15, 52), c.warned ? "План производства превышает текущие мощности." : "");
  }
}

TEST_F(OperationsReportsTest, SchedulesMenuOpensTheChosenPlan) {
  // The snapshot is printed when the schedule waits for its key. The first Esc then closes the
  // schedule and the second leaves the menu, which is the page read below.
  Run("Down Down Enter snap Esc Esc", [] { SchedulesMenu(); });
  EXPECT_NE(printed.find("КАЛЕНДАРНЫЙ ПЛАН ПРОИЗВОДСТВА ПОЛУФАБРИКАТА  Узел Б"), std::string::npos);
  EXPECT_EQ(Trimmed(5, 16, 49), "КАЛЕНДАРНЫЕ ПЛАНЫ");
  const char* items[] = {
      "План производства готовых изделий",   "План произ-ва полуфабриката  Узел А",
      "План произ-ва полуфабриката  Узел Б", "План поставок материала  Сталь",
      "План поставок материала  Медь",       "План поставок материала  Пластик",
      "План поставок материала  Стекло"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(Trimmed(8 + k, 21, 42), items[k]);
}

TEST_F(OperationsReportsTest, ShortfallsAndHowDemandWasMet) {
  const int16_t planned[7] = {500, 300, 300, 1000, 1000, 800, 800};
  const int16_t actual[7] = {500, 250, 300, 1200, 990, 0, 800};
  // Planned less actual: 300 - 250 = 50, and 1000 - 1200 = -200, so a surplus shows as a negative
  // shortfall.
  const char* shortfall[7] = {"0", "50", "0", "-200", "10", "800", "0"};
  for (int i = 0; i < 7; ++i) {
    CurrentGame().record.planned[i] = planned[i];
    CurrentGame().record.actual[i] = actual[i];
  }
  SetHist(CurrentGame().record, series::unitsSoldHistory, 4, 480);
  CurrentGame().record.repeatOrders = 25;
  CurrentGame().record.lostOrders = 1234;
  Run("Esc", [] { ShowShortages(); });
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Trimmed(6 + i, 3, 15), kNames[i]);
    EXPECT_EQ(Trimmed(6 + i, 64, 7), shortfall[i]);
  }
  // Read untrimmed to check that the figures are aligned to the right.
  EXPECT_EQ(testkit::Text(9, 64, 7), "   -200");
  EXPECT_EQ(testkit::Text(21, 18, 7), "    480");
  EXPECT_EQ(testkit::Text(21, 34, 7), "     25");
  EXPECT_EQ(testkit::Text(21, 51, 7), "  1,234");
}

TEST_F(OperationsReportsTest, LabourBars) {
  struct Case {
    const char* what;
    int16_t plants;
    int16_t overtimeFlag;
    int16_t produced;
    int used, available;
  } cases[] = {
      {"exactly the normal capacity", 2, 0, 1000, 32, 32},
      {"half of it", 2, 0, 500, 16, 32},
      {"nothing produced", 2, 0, 0, 0, 32},
      {"above the normal capacity", 2, 0, 1250, 40, 32},
      {"1.5 times the capacity with overtime", 2, 1, 1500, 47, 47},
      {"the normal capacity with overtime", 2, 1, 1000, 31, 47},
      {"far above it stays inside the chart", 2, 0, 5000, 47, 32},
      {"no plant in operation", 0, 0, 10, 47, 32},
  };
  colourMode = 1;
  g_fillSeries1 = g_fillSeries2 = 219;  // the colours tell the parts apart
  // Two plants give 1,000 units, drawn as 32 cells, so 1,250 units take 40. The chart is 47 cells
  // wide, columns 18 to 64, and longer bars are cut there, as is the bar for output with no plant
  // open.
  for (double& c : CurrentGame().record.capacityPerPlant) c = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentGame().record.plantsOpenInt = c.plants;
    CurrentGame().record.overtimeFlag[1] = c.overtimeFlag;
    CurrentGame().record.actual[1] = c.produced;
    Run("Esc", [] { ShowLabourUtilisation(); });
    int used = 0, unused = 0;
    for (int col = 18; col <= 64; ++col) {
      if (testkit::Text(10, col, 1) != "█") continue;
      if (testkit::Fg(10, col) == Colour(role::Series1)) ++used;
      if (testkit::Fg(10, col) == Colour(role::Series2)) ++unused;
      // The count already includes this cell, so the test holds only while used cells run unbroken
      // from column 18. A used cell after an unused one would be expected in the second colour and
      // fail.
      EXPECT_EQ(testkit::Fg(10, col),
                col < 18 + used ? Colour(role::Series1) : Colour(role::Series2))
          << "the used part comes first, column " << col;
    }
    EXPECT_EQ(used, c.used);
    // When output exceeds the normal capacity no unused part is drawn, and the bar is as long as
    // the used part.
    EXPECT_EQ(used + unused, std::max(c.used, c.available));
  }
  EXPECT_EQ(Trimmed(10, 4, 12), "Узел А");
  EXPECT_EQ(testkit::Text(10, 15, 1), "А") << "the name ends in column 15";
  EXPECT_EQ(testkit::Text(5, 35, 1), "o") << "Latin o in the normal-time heading";
}

TEST_F(OperationsReportsTest, UnitCostAndResult) {
  // Materials $100, labour 1,000 cents x 5 hours = $50, overheads $60 a unit:
  // a unit costs $210.
  for (int i = 1; i <= 4; ++i) SetHist(CurrentGame().record, MaterialPriceSeries(i), 4, 10 * i);
  // Histories are filled at index 4, the month before the counter's 5; the title checked at the
  // end names the same month, April.
  SetHist(CurrentGame().record, series::wageRateHistory, 4, 1000);
  CurrentGame().record.hoursFinal = 1;
  CurrentGame().record.hoursSemiA = CurrentGame().record.hoursSemiB = 2;
  SetHist(CurrentGame().record, series::unitsSoldHistory, 4, 100);
  // Spread over the 100 units sold, the three overheads come to $10, $20 and $30 a unit.
  CurrentGame().record.adminOverhead = 1000;
  CurrentGame().record.productionOverhead = 2000;
  CurrentGame().record.sellingOverhead = 3000;
  struct Case {
    int16_t price;
    const char* label;
    const char* result;
  } cases[] = {
      {210, "Удельная операц. прибыль", "$0"},
      {250, "Удельная операц. прибыль", "$40"},
      {200, "Удельные операц. убытки", "-$10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    SetHist(CurrentGame().record, series::priceHistory, 4, c.price);
    Run("Esc", [] { ShowCostAnalysis(); });
    // The label turns to a loss only below zero: a price of 210 against a cost of 210 still reads
    // as a profit, of $0.
    EXPECT_EQ(Trimmed(19, 17, 28), c.label);
    EXPECT_EQ(Trimmed(19, 47, 11), c.result);
    EXPECT_EQ(testkit::Text(19, 58, 3), " ◄-");
    EXPECT_EQ(testkit::Fg(19, 59), Colour(role::Series1));
  }
  const char* values[][2] = {{"7", "$100"}, {"9", "$50"},  {"12", "$10"}, {"13", "$20"},
                             {"14", "$30"}, {"15", "$60"}, {"17", "$210"}};
  // The cost lines don't depend on the price, so reading them once after the loop is enough.
  for (const auto& v : values) EXPECT_EQ(Trimmed(std::stoi(v[0]), 47, 11), v[1]) << v[0];
  EXPECT_EQ(testkit::Text(17, 58, 3), " ◄-");
  EXPECT_EQ(Trimmed(2, 20, 45), "АНАЛИЗ СЕБЕСТОИМОСТИ ПРОДУКЦИИ -- АПР 91");
}

}  // namespace
