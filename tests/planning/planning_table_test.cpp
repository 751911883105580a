/*
 * Drives the what-if planning table through key scripts and checks its nine figures, influence
 * arrows, colours and footnotes on the screen. The later tests skip the screen loop and hand rows
 * of their own to the recalculation, to reach values and limits directly. Entries made in the
 * table must leave the game record as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/game_record.h"
#include "data/series.h"
#include "departments/planning.h"
#include "sim/game.h"
#include "tests/planning/planning_fixture.h"
#include "ui/colours.h"

namespace {

// Screen rows of the nine figures, top to bottom.
constexpr int kScreenRows[kPlanRows] = {6, 7, 9, 10, 12, 13, 15, 16, 18};

// A month with a price of $100, 1,000 units expected out of a market of
// 10,000, $40 direct cost per unit and $20,000 fixed costs.
class PlanningTableTest : public PlanningScreenTest {
 protected:
  // The price is stored for month 5, the current one, but market demand and direct cost for month
  // 4, the last one completed. The figures that follow: 1,000 of 10,000 is a 10% share, and
  // 100,000 - 40,000 - 20,000 leaves $40,000 profit.
  void SetUp() override {
    PlanningScreenTest::SetUp();
    SetHist(CurrentGame().record, series::priceHistory, 5, 100);
    CurrentGame().record.plannedSalesUnits = 1000;
    CurrentGame().record.schedule[0][0] = 1000;
    SetHist(CurrentGame().record, series::marketDemandHistory, 4, 10000);
    SetHist(CurrentGame().record, series::unitDirectCostHistory, 4, 40);
    CurrentGame().record.techBudget = 20000;
  }
  static std::vector<std::string> Values() {
    std::vector<std::string> v;
    for (int row : kScreenRows) v.push_back(Trimmed(row, 23, 14));
    return v;
  }
  // Rows whose influence column shows the arrow.
  static std::vector<int> Arrows() {
    // A cell holding neither the arrow nor two blanks is reported as a failure, so stray
    // characters aren't taken for a missing arrow.
    std::vector<int> rows;
    for (int row : kScreenRows) {
      const std::string cell = testkit::Text(row, 40, 2);
      if (cell == "◄-")
        rows.push_back(row);
      else
        EXPECT_EQ(cell, "  ") << "row " << row;
    }
    return rows;
  }
};

const std::vector<std::string> kInitial = {"$100",    "$100,000", "10%",     "1,000",  "$40",
                                           "$40,000", "$20",      "$20,000", "$40,000"};

// On a row, Enter opens the choices: a new value comes first, then the previous value, the initial
// value and the full restore, reached by one, two and three Downs. A share of 150 can't be shown
// but is still used: 15,000 units, $1,500,000 revenue, and 1,500,000 - 600,000 - 20,000 = $880,000
// profit. A profit entry works backwards: 60,000 + 40,000 + 20,000 = $120,000 revenue, or $120 for
// each of 1,000 units.
TEST_F(PlanningTableTest, WhatIfEntries) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> values;
    std::vector<int> arrows;  // of the row current when the table was left
  } cases[] = {
      {"opening", "Esc", kInitial, {7, 18}},
      {"a new price recomputes revenue and profit",
       "Enter Enter \"120\" Enter Esc",
       {"$120", "$120,000", "10%", "1,000", "$40", "$40,000", "$20", "$20,000", "$60,000"},
       {7, 18}},
      {"a share of 150 overflows and drives units",
       "Down Down Enter Enter \"150\" Enter Esc",
       {"$100", "$1,500,000", "<ПЕРЕПОЛНЕНИЕ>", "15,000", "$40", "$600,000", "$1", "$20,000",
        "$880,000"},
       {7, 10, 13, 15, 18}},
      {"new units",
       "Down Down Down Enter Enter \"2000\" Enter Esc",
       {"$100", "$200,000", "20%", "2,000", "$40", "$80,000", "$10", "$20,000", "$100,000"},
       {7, 9, 13, 15, 18}},
      {"new fixed costs",
       "Up Up Enter Enter \"30000\" Enter Esc",
       {"$100", "$100,000", "10%", "1,000", "$40", "$40,000", "$30", "$30,000", "$30,000"},
       {15, 18}},
      {"a profit gives revenue, then the price per unit",
       "End Enter Enter \"60000\" Enter Esc",
       {"$120", "$120,000", "10%", "1,000", "$40", "$40,000", "$20", "$20,000", "$60,000"},
       {6, 7}},
      {"previous after two entries is the first; again changes nothing",
       "Enter Enter \"120\" Enter Enter Enter \"130\" Enter Enter Down Enter Enter Enter Esc",
       {"$120", "$120,000", "10%", "1,000", "$40", "$40,000", "$20", "$20,000", "$60,000"},
       {7, 18}},
      {"initial value", "Enter Enter \"120\" Enter Enter Down Down Enter Esc", kInitial, {7, 18}},
      {"full restore after two rows changed",
       "Enter Enter \"120\" Enter Down Down Down Enter Enter \"2000\" Enter "
       "Enter Down Down Down Enter Esc",
       kInitial,
       {7, 9, 13, 15, 18}},
      {"a cancelled and an empty entry change nothing",
       "Enter Enter Esc Enter Enter Enter Esc",
       kInitial,
       {7, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied anew for each case, then compared byte by byte after the table closes.
    const GameRecord before = CurrentGame().record;
    Run(c.script, [] { PlanningTable(); });
    EXPECT_EQ(Values(), c.values);
    EXPECT_EQ(Arrows(), c.arrows);
    EXPECT_EQ(std::memcmp(&before, &CurrentGame().record, sizeof CurrentGame().record), 0)
        << "the record was changed";
    // The calculation message shown in this area must be gone by the time the table is left.
    EXPECT_EQ(Trimmed(17, 54, 27), "");
  }
}

TEST_F(PlanningTableTest, LabelsAndColoursAfterAChoice) {
  // The first Esc closes the choices without picking one, the second leaves the table. The price
  // field and the area to its right must then be back in their normal colours.
  Run("Enter Esc Esc", [] { PlanningTable(); });
  for (int row : kScreenRows) EXPECT_EQ(testkit::Text(row, 21, 1), ":") << "row " << row;
  EXPECT_EQ(platform::VideoPage().at(13, 4).ch, 'C') << "Latin C of the direct costs";
  for (int col = 23; col <= 36; ++col) {
    EXPECT_EQ(testkit::Fg(6, col), Colour(role::Value));
    EXPECT_EQ(testkit::Bg(6, col), Colour(role::Background));
  }
  EXPECT_EQ(testkit::Fg(8, 57), Colour(role::Text));
  EXPECT_EQ(testkit::Bg(8, 57), Colour(role::Background));
}

TEST_F(PlanningTableTest, FootnoteOnRepeatOrdersOrShortages) {
  struct Case {
    int forecast;
    const char* note;
  } cases[] = {
      {1000, ""},
      {900, "* Включая повторные заказы 100 единиц."},
      {2500, "* Не включая дефициты 1,500 единиц."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forecast);
    // Planned sales stay at 1,000. A forecast of 900 leaves 100 units as repeat orders, one of
    // 2,500 leaves 1,500 short, and an equal one gives no note. The star marks the share and units
    // rows only when there is a note.
    CurrentGame().record.schedule[0][0] = static_cast<int16_t>(c.forecast);
    Run("Esc", [] { PlanningTable(); });
    EXPECT_EQ(Trimmed(20, 1, 80), c.note);
    const std::string star = *c.note ? "*" : " ";
    EXPECT_EQ(testkit::Text(9, 4, 1), star);
    EXPECT_EQ(testkit::Text(10, 4, 1), star);
  }
}

// Rows laid out as the table lays them out, all values 0.
void BlankRows(PlanRow* rows) {
  const std::string_view pictures[kPlanRows] = {"$##,###,###", "$##,###,###", "##%",
                                                "###,###",     "$##,###,###", "$##,###,###",
                                                "$##,###,###", "$##,###,###", "$##,###,###"};
  // The start columns line the last digits up in column 34, whatever the picture's length; the
  // percent sign falls in column 35.
  const int cols[kPlanRows] = {24, 24, 33, 28, 24, 24, 24, 24, 24};
  for (int i = 0; i < kPlanRows; ++i)
    rows[i] = PlanRow{kScreenRows[i], cols[i], pictures[i], 0, 0, 0};
}

TEST_F(PlanningTableTest, RecalculationMessageHoldsUntilTheNextSecond) {
  PlanRow rows[kPlanRows];
  BlankRows(rows);
  rows[3].current = 10;
  rows[4].current = 100000000;  // just above what the field shows
  const int64_t start = hl.NowMs();
  RecalculatePlan(rows, 4);
  // The clock must have passed into another whole second, however late in the current one the call
  // began.
  EXPECT_NE(hl.NowMs() / 1000, start / 1000);
  EXPECT_EQ(Trimmed(17, 55, 20), "Вычисления....");
  EXPECT_EQ(Trimmed(12, 23, 14), "<ПЕРЕПОЛНЕНИЕ>");
  EXPECT_EQ(Trimmed(13, 23, 14), "<ПЕРЕПОЛНЕНИЕ>");  // 10 units at that cost
  // With a price of 0 there is no revenue, so the profit is minus 10 x 100,000,000.
  EXPECT_EQ(Trimmed(18, 23, 14), "<ПЕРЕПОЛНЕНИЕ>");  // the profit falls below -$9,999,999
  EXPECT_EQ(Trimmed(6, 23, 14), "") << "the price is not redisplayed";
}

// The limit is tested before rounding: 99.2 would round to 99 but still overflows. A minus sign
// takes one digit's place, so the profit stops at -$9,999,999 while the price reaches $99,999,999.
TEST_F(PlanningTableTest, OverflowLimits) {
  struct Case {
    int row;
    double value;
    const char* shown;
  } cases[] = {
      {2, 99.0, "99%"},
      {2, 99.2, "<ПЕРЕПОЛНЕНИЕ>"},
      {3, 999999, "999,999"},
      {3, 1000000, "<ПЕРЕПОЛНЕНИЕ>"},
      {0, 99999999, "$99,999,999"},
      {0, 99999999.5, "<ПЕРЕПОЛНЕНИЕ>"},
      {8, -9999999, "-$9,999,999"},
      {8, -9999999.5, "<ПЕРЕПОЛНЕНИЕ>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PlanRow rows[kPlanRows];
    BlankRows(rows);
    rows[c.row].current = c.value;
    // With -1 as the row, the value set above is displayed as it is, not recomputed from the
    // others.
    RecalculatePlan(rows, -1);
    EXPECT_EQ(Trimmed(kScreenRows[c.row], 23, 14), c.shown);
  }
}

}  // namespace
