/*
 * Fills month histories, runs the quarterly summary against a key script and reads the figures
 * back from fixed screen cells. The summary adds up three months per finished quarter and four
 * quarters per finished year, and opens on its latest page. Histories are in thousands while the
 * screen shows full dollars, so each expected amount is a sum times 1000. Each run starts on the
 * latest page again, whatever page the run before it ended on.
 */
#include <gtest/gtest.h>

#include "data/series.h"
#include "reports/reports.h"
#include "sim/game.h"
#include "tests/reports/report_fixture.h"

class Quarterly : public ReportTest {
 protected:
  // Revenue 100 and profit 10 thousand, demand 1000 and sales 100 units a month.
  void FillMonths(int last) {
    // A full quarter then shows $300,000 revenue, $30,000 profit and a share of 300 / 3000 =
    // 10.0%. The tests set the month counter to last + 1, so that the last month counts as
    // finished.
    for (int m = 1; m <= last; ++m) {
      SetHist(CurrentGame().record, series::revenueHistory, m, 100);
      SetHist(CurrentGame().record, series::profitHistory, m, 10);
      SetHist(CurrentGame().record, series::marketDemandHistory, m, 1000);
      SetHist(CurrentGame().record, series::unitsSoldHistory, m, 100);
    }
  }
};

TEST_F(Quarterly, OnePageOfFinishedQuarters) {
  CurrentGame().record.monthCounter = 7;
  FillMonths(6);
  // Runs after the fill and overwrites the second quarter's demand only, so its sales of 300 units
  // have nothing to be divided by.
  for (int m = 4; m <= 6; ++m) SetHist(CurrentGame().record, series::marketDemandHistory, m, 0);
  Run("Esc", ShowQuarterlySummary);
  EXPECT_EQ(QuarterlyPages(), 1);
  EXPECT_EQ(Text(3, 59, 15), "Стр. 1 Всего: 1");
  EXPECT_EQ(Text(7, 7, 4), "1991");
  EXPECT_EQ(Text(7, 16, 2), " 1");
  EXPECT_EQ(Text(7, 26, 11), "   $300,000");
  EXPECT_EQ(Text(7, 45, 11), "    $30,000");
  EXPECT_EQ(Text(7, 65, 6), " 10.0%");
  EXPECT_EQ(Text(8, 7, 4), "    ") << "the year stands on its first quarter only";
  EXPECT_EQ(Text(8, 16, 2), " 2");
  EXPECT_EQ(Text(8, 65, 6), "    --") << "a quarter without demand has no share";
  EXPECT_EQ(Text(9, 13, 9), std::string(9, ' ')) << "no year total before the year ends";
  EXPECT_EQ(Text(19, 18, 47), std::string(47, ' ')) << "no commands on a single page";
}

TEST_F(Quarterly, LatestPageFirstAndPagingBack) {
  CurrentGame().record.monthCounter = 28;
  FillMonths(27);
  // Months 13 to 24 are 1992. Twelve times 10288 is 123456 thousand and twelve times -1000 is
  // -12000 thousand, both too wide for the usual picture with all its commas.
  for (int m = 13; m <= 24; ++m) {
    SetHist(CurrentGame().record, series::revenueHistory, m, 10288);
    SetHist(CurrentGame().record, series::profitHistory, m, -1000);
  }
  Run("Esc", ShowQuarterlySummary);
  EXPECT_EQ(Text(3, 59, 15), "Стр. 2 Всего: 2");
  // Months 25 to 27 are the first quarter of 1993 and stand alone on the second page.
  EXPECT_EQ(Text(7, 7, 4), "1993");
  EXPECT_EQ(Text(7, 16, 2), " 1");
  EXPECT_EQ(Text(8, 16, 2) + Text(8, 26, 11), std::string(13, ' '))
      << "months 28 on are not finished";
  EXPECT_EQ(testkit::Bg(22, 21), Colour(role::MenuBarBack));
  EXPECT_EQ(Fg(22, 43), Colour(role::MenuDisabled)) << "no page after the latest";

  // The bar starts on the command for the earlier page, so a single Enter pages back.
  Run("Enter Esc", ShowQuarterlySummary);
  EXPECT_EQ(Text(3, 59, 15), "Стр. 1 Всего: 2");
  EXPECT_EQ(Text(10, 16, 2), " 4");
  EXPECT_EQ(Text(11, 15, 5), "Итого");
  EXPECT_EQ(Text(11, 26, 11), " $1,200,000");
  EXPECT_EQ(Text(11, 45, 11), "   $120,000");
  EXPECT_EQ(Text(12, 7, 4), "1992");
  // Year sums beyond the usual picture get the wide one.
  EXPECT_EQ(Text(16, 26, 11), "$123456,000");
  EXPECT_EQ(Text(16, 45, 11), "-$12000,000");
  // Only revenue and profit were changed for 1992, so the share stays at 10%.
  EXPECT_EQ(Text(16, 65, 6), " 10.0%");
  EXPECT_EQ(Fg(22, 21), Colour(role::MenuDisabled)) << "no page before the first";
  EXPECT_EQ(testkit::Bg(22, 43), Colour(role::MenuBarBack));
}
