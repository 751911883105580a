/*
 * Puts chosen amounts into the shared game record, runs one statement screen at a time and
 * compares the text and colours of fixed cells. The totals are not set but worked out by the
 * screens, so the expected figures check the sums as well as the pictures. The record keeps its
 * values between runs within a test. Cases therefore overwrite the fields they vary, and checks
 * after a loop see the last case.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "reports/reports.h"
#include "sim/game.h"
#include "tests/reports/report_fixture.h"

class Statements : public ReportTest {};

TEST_F(Statements, IncomeStatementMarginsAndPictures) {
  // The expected operating and pre-tax margins match a division by revenue + 1 with the fraction
  // dropped. In the first case the operating profit is 100000 - 40000 - 10000 - 20000 - 10000 =
  // 20000, and 20000 / 100001 gives 19%. Less 5000 and plus 1000 it is 16000, which gives 15%. In
  // the third case -20 / 1 would be -2000%, so the limit applies.
  struct Case {
    double r, m, p, a, s, x, i, ry;
    const char *gross, *operating, *preTax, *yearRevenue;
  } cases[] = {
      {100000, 40000, 10000, 20000, 10000, 5000, 1000, 99999999, "50%)",
       "Операционная прибыль (19%)", "(15%)", "$99,999,999"},
      // Without revenue the margins divide by 1 and are held at -999.
      {0, 0, 0, 5, 0, 0, 0, 123456789, "--)", "Операционные убытки (-500%)", "(-500%)",
       "$123456,789"},
      {0, 0, 0, 20, 0, 0, 0, 0, "--)", "Операционные убытки (-999%)", "(-999%)", "         $0"},
      {1000, 500, 0, 1000, 0, 0, 0, 1000, "50%)", "Операционные убытки (-49%)", "(-49%)",
       "     $1,000"},
  };
  for (const Case& c : cases) {
    // All eight amounts are assigned in each pass, so nothing carries over from the case before.
    CurrentGame().record.revenue = c.r, CurrentGame().record.directCost = c.m,
    CurrentGame().record.productionOverhead = c.p;
    CurrentGame().record.adminOverhead = c.a, CurrentGame().record.sellingOverhead = c.s,
    CurrentGame().record.otherOverhead = c.x;
    CurrentGame().record.interestIncome = c.i, CurrentGame().record.ytd[ytdLine::revenue] = c.ry;
    Run("Esc", ShowIncomeStatement);
    const std::string gross = c.gross, op = c.operating, pre = c.preTax;
    // A screen cell holds one CP866 byte, while a Cyrillic letter takes two in UTF-8. The width is
    // therefore counted after conversion; the pre-tax text is plain ASCII and needs none.
    EXPECT_EQ(Text(13, 21, int(cp866::FromUtf8(gross).size())), gross);
    EXPECT_EQ(Text(18, 4, int(cp866::FromUtf8(op).size())), op);
    EXPECT_EQ(Text(23, 30, int(pre.size())), pre);
    EXPECT_EQ(Text(6, 63, 11), c.yearRevenue);
    // The percentage is a value, the bracket a label.
    EXPECT_EQ(Fg(23, 31), Colour(role::Value));
    EXPECT_EQ(Fg(23, 30 + int(pre.size()) - 1), Colour(role::Text));
  }
  // 1000 - 500 - 1000 = -500.
  EXPECT_EQ(Text(18, 40, 11), "      -$500") << "the operating loss of the last case";
}

TEST_F(Statements, BalanceSheetBalancesAndMarksTotals) {
  CurrentGame().record.bookCash = 1000, CurrentGame().record.receivables = 2000,
  CurrentGame().record.inventoryValue = 3000;
  CurrentGame().record.bookFixedAssets = 4000, CurrentGame().record.payables = 500,
  CurrentGame().record.bookLoans = 1500;
  // Retained earnings are not set. Assets of 10000 less liabilities of 2000 leave equity of 8000,
  // and without the share capital the line must show 3000.
  CurrentGame().record.shareCapital = 5000;
  Run("Esc", ShowBalanceSheet);
  EXPECT_EQ(Text(10, 47, 15), "     $10,000 ◄-");
  EXPECT_EQ(Text(16, 47, 15), "      $2,000 ◄-");
  EXPECT_EQ(Text(20, 47, 15), "      $3,000   ");
  EXPECT_EQ(Text(21, 47, 15), "      $8,000 ◄-");
  EXPECT_EQ(Text(23, 47, 15), "     $10,000   ");
  EXPECT_EQ(Fg(10, 60), 10) << "marks in the first series' colour";
}

TEST_F(Statements, CashFlowMarksNewLoansAndNetFlow) {
  CurrentGame().record.interestIncome = 100, CurrentGame().record.collections = 2000,
  CurrentGame().record.plantOverhead = 300;
  CurrentGame().record.interestAndFees = 50, CurrentGame().record.materialsPaid = 400,
  CurrentGame().record.equipmentPaid = 100;
  CurrentGame().record.wagesPaid = 700, CurrentGame().record.advertisingPaid = 10,
  CurrentGame().record.commissions = 20;
  CurrentGame().record.marketResearchExpense = 30, CurrentGame().record.promotionExpense = 40;
  // Receipts are 100 + 2000 and payments add up to 1650, so the net flow without loans is 450. A
  // loan of 0.5 makes it 450.5, shown as 451, but is too small to bring up the marks.
  struct Case {
    double newLoans;
    const char *before, *after, *net;
  } cases[] = {{0, "  ", "   ", "        +$450"},
               {0.5, "  ", "   ", "        +$451"},
               {5000, "-►", " ◄-", "      +$5,450"}};
  for (const Case& c : cases) {
    CurrentGame().record.newLoans = c.newLoans;
    Run("Esc", ShowCashFlowReport);
    EXPECT_EQ(Text(7, 16, 2), c.before);
    EXPECT_EQ(Text(7, 62, 3), c.after);
    // The expected texts are one character wider than the 12 cells read, so their first space is
    // dropped.
    EXPECT_EQ(Text(21, 50, 12), std::string(c.net).substr(1));
  }
  // Materials 400 and equipment 100.
  EXPECT_EQ(Text(15, 50, 12), "        $500");
  EXPECT_EQ(Text(19, 51, 11), "     $1,650");
  EXPECT_EQ(Text(21, 12, 25), " -► Чистый денежный поток");
  EXPECT_EQ(Text(21, 62, 3), " ◄-");
}

TEST_F(Statements, OverheadLinesAndShares) {
  CurrentGame().record.productionOverhead = 600, CurrentGame().record.adminOverhead = 200;
  // Depreciation is a line within production overhead and does not add to the total: 600 + 200 +
  // 150 + 50 = 1000, so 300 is 30%.
  CurrentGame().record.sellingOverhead = 150, CurrentGame().record.otherOverhead = 50,
  CurrentGame().record.depreciation = 300;
  Run("Esc", ShowOverheadAnalysis);
  EXPECT_EQ(Text(7, 3, 21), "Производствен.расходы");
  EXPECT_EQ(Text(7, 25, 9) + Text(7, 36, 4), std::string(13, ' ')) << "a heading has no amount";
  EXPECT_EQ(Text(9, 25, 15), "     $300 │ 30%");
  EXPECT_EQ(Text(16, 3, 5), "ИТОГО");
  EXPECT_EQ(Text(16, 25, 15), "     $600 │ 60%");
  EXPECT_EQ(Text(21, 65, 15), "   $1,000 │100%");
  // Lines of the right half show their own figures.
  CurrentGame().record.advertisingExpense = 100, CurrentGame().record.interestAndFees = 20;
  Run("Esc", ShowOverheadAnalysis);
  EXPECT_EQ(Text(8, 65, 15), "     $100 │ 10%");
  EXPECT_EQ(Text(16, 65, 15), "      $20 │  2%");

  // Clears the whole record, so the total to divide by is zero.
  std::memset(&CurrentGame().record, 0, sizeof CurrentGame().record);
  Run("Esc", ShowOverheadAnalysis);
  EXPECT_EQ(Text(21, 65, 15), "       $0 │  --") << "no overheads: no shares";
}
