/*
 * Fills month histories in a blank game record, then checks the scales computed from them and the
 * graph pages drawn with them. Some tests call ComputeGraphScales directly and compare base, step
 * and levels; the others run ShowGraph against a key script and read the screen by row, column and
 * width. The month counter and the axis flags live in the shared game record, so they are set
 * before either call. Where months are filled, the counter stands one past the last of them.
 */
#include "views/graphs.h"

#include <gtest/gtest.h>

#include "data/series.h"
#include "sim/game.h"
#include "tests/reports/report_fixture.h"
#include "ui/colours.h"

class Graphs : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    g_fillSeries1 = g_fillSeries2 = 219;  // the colour display's full block
  }
};

TEST_F(Graphs, AllZeroSeriesGetStepOne) {
  struct Case {
    int16_t flag;
    double base, top, bottom;
  } cases[] = {{0, 0, 8, -8}, {1, 8, 16, 0}};
  // No history is written, so the range is zero and the step is held at 1. The levels run from the
  // top at index 0 through the base at 4 to the bottom at 8, eight steps each way. With flag 1 the
  // base rises to 8, which puts the bottom at 0.
  CurrentGame().record.monthCounter = 6;
  for (const Case& c : cases) {
    SetAxisFlag(CurrentGame().record, series::revenueHistory, c.flag);
    GraphScale s[2];
    ComputeGraphScales(series::revenueHistory, -1, s);
    EXPECT_EQ(s[0].step, 1);
    EXPECT_EQ(s[0].base, c.base);
    EXPECT_EQ(s[0].levels[0], c.top);
    EXPECT_EQ(s[0].levels[4], c.base);
    EXPECT_EQ(s[0].levels[8], c.bottom);
  }
}

// Inventory turns are kept in tenths: 0, 14, 7 and 7.5 give base 7 and step 1.
TEST_F(Graphs, BarsStandOnTheBase) {
  CurrentGame().record.monthCounter = 5;
  const int16_t tenths[] = {0, 140, 70, 75};
  for (int m = 1; m <= 4; ++m)
    SetHist(CurrentGame().record, series::inventoryTurnsHistory, m, tenths[m - 1]);
  SetAxisFlag(CurrentGame().record, series::inventoryTurnsHistory, 1);
  Run("Esc", [] { ShowGraph(series::inventoryTurnsHistory); });
  // Month m's bar is in column 15 + 3 (m - 1).
  EXPECT_EQ(Text(9, 21, 2) + Text(10, 21, 1) + Text(18, 21, 1), "  ██") << "value at the base";
  // Month 4 is in column 24. Its 7.5 is rounded up to the row above the base, row 9.
  EXPECT_EQ(Text(8, 24, 1) + Text(9, 24, 1), " █") << "half a step above the base";
  // Month 1 has value 0, seven steps below the base. A step is one row and the base is row 10, so
  // its bar tops out in row 17.
  EXPECT_EQ(Text(16, 15, 1) + Text(17, 15, 1), " █");
  // The top label is eight steps above the base: 7 + 8 = 15.
  EXPECT_EQ(Text(2, 7, 5), "15.00");
  EXPECT_EQ(Text(22, 31, 4), "1991");
  EXPECT_EQ(Text(13, 54, 27), std::string(27, ' ')) << "no commands before month 14";
}

TEST_F(Graphs, DemandAndSalesShareOneScale) {
  CurrentGame().record.monthCounter = 14;
  for (int m = 1; m <= 13; ++m) {
    SetHist(CurrentGame().record, series::marketDemandHistory, m, int16_t(m % 2 ? 10000 : 12000));
    SetHist(CurrentGame().record, series::unitsSoldHistory, m, int16_t(m % 2 ? 1000 : 1500));
  }
  SetAxisFlag(CurrentGame().record, series::marketDemandHistory, 1);
  SetAxisFlag(CurrentGame().record, series::unitsSoldHistory, 1);
  GraphScale s[2];
  // Alone, each series has its base midway between its extremes and a step of a seventh of the
  // distance from there to an extreme. The shared scale must span both, from about 964.3 to
  // 12142.9.
  ComputeGraphScales(series::marketDemandHistory, series::unitsSoldHistory, s);
  EXPECT_EQ(s[0].step, s[1].step);
  EXPECT_EQ(s[0].base, s[1].base);
  // Demand alone: base 11000, step 1000 / 7; sales alone: base 1250, step 250 / 7.
  EXPECT_DOUBLE_EQ(s[0].levels[0], 11000 + 8 * 1000.0 / 7) << "the larger top";
  EXPECT_DOUBLE_EQ(s[0].levels[8], 1250 - 8 * 250.0 / 7) << "the smaller bottom";

  Run("Esc", [] { ShowGraph(series::marketDemandHistory, series::unitsSoldHistory); });
  EXPECT_EQ(Text(6, 55, 8), "-►█ Спро");
  EXPECT_EQ(Text(7, 55, 2), "-►");
  // One common scale leaves nothing to switch, so both series carry the axis mark and the command
  // is disabled.
  EXPECT_EQ(Fg(18, 57), Colour(role::MenuDisabled)) << "Изменение шкалы";
  EXPECT_EQ(Fg(16, 57), Colour(role::MenuDisabled)) << "no later year";
}

TEST_F(Graphs, MovingBackToTheFirstYearSoundsTheTone) {
  // Months 1 to 25 reach into a third year, 1993. The first Enter goes back to 1992, the second to
  // 1991, and only that last move sounds the tone.
  CurrentGame().record.monthCounter = 26;
  for (int m = 1; m <= 25; ++m)
    SetHist(CurrentGame().record, series::priceHistory, m, int16_t(100 + m));
  SetAxisFlag(CurrentGame().record, series::priceHistory, 1);
  // The bar starts on "Назад по времени": there is no later year.
  Run("Enter Enter Esc", [] { ShowGraph(series::priceHistory); });
  EXPECT_EQ(hl.bells(), 1);
  EXPECT_EQ(Text(22, 31, 4), "1991");
  EXPECT_EQ(testkit::Bg(16, 57), Colour(role::MenuBarBack))
      << "the bar moved on to Вперед по времени";
  EXPECT_EQ(Fg(17, 57), Colour(role::MenuDisabled));
}

TEST_F(Graphs, SeriesFarApartKeepTheirScalesAndTheAxisSwitches) {
  CurrentGame().record.monthCounter = 5;
  for (int m = 1; m <= 4; ++m) {
    SetHist(CurrentGame().record, series::revenueHistory, m, int16_t(m % 2 ? 10000 : 12000));
    SetHist(CurrentGame().record, series::advertisingHistory, m, int16_t(m % 2 ? 10 : 20));
  }
  SetAxisFlag(CurrentGame().record, series::revenueHistory, 1);
  SetAxisFlag(CurrentGame().record, series::advertisingHistory, 1);
  // Only "Изменение шкалы" is offered in the first year: the bar starts on it.
  Run("Enter Esc", [] { ShowGraph(series::revenueHistory, series::advertisingHistory); });
  // The mark shows whose scale the axis carries. Enter moved it from revenue in row 6 to
  // advertising in row 7.
  EXPECT_EQ(Text(6, 55, 2), "  ");
  EXPECT_EQ(Text(7, 55, 2), "-►");
  // The top label is 15 + 8 * 5 / 7 = 20.71, shown as $21.
  EXPECT_EQ(Text(2, 5, 7), "    $21") << "advertising: base 15, step 5 / 7";
}
