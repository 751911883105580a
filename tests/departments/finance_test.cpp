/*
 * Drives the finance screen through its panel, the payment period, the customer discount and the
 * loan repayment. Each test sets balances in the record, plays a key script and then checks both
 * the stored figures and the text left on the screen. Cases in a loop start from a fresh SetUp
 * when a script changes the record, and share one record when nothing may change.
 */
#include "departments/departments.h"
#include "sim/game.h"
#include "tests/departments/department_fixture.h"
#include "ui/colours.h"

namespace {

using testkit::Fg;
using testkit::Text;

class FinanceTest : public DepartmentTest {};

TEST_F(FinanceTest, PanelValuesStartAtColumn27) {
  CurrentGame().record.cash = 1234567;
  CurrentGame().record.loans = 600000;  // above the credit limit: no unused credit
  // Opening and leaving the screen does not recompute the forecast, so this value is printed as it
  // stands.
  CurrentGame().record.projectedCashFlow = -5;
  Play(FinanceDepartment, "Esc");
  EXPECT_EQ(Text(6, 27, 12), "  $1,234,567");
  EXPECT_EQ(Text(10, 27, 12), "    $600,000");
  EXPECT_EQ(Text(12, 27, 12), "          $0");
  EXPECT_EQ(Text(14, 27, 12), "         -$5");
  EXPECT_EQ(Text(16, 27, 8), " 45 дней");
  // With no discount and 30 days, the mark stands in the first box of both rows. The boxes are six
  // columns apart, at 24, 30 and 36.
  EXPECT_EQ(Text(18, 23, 16), "│X│0% │ │2% │ │5");
  EXPECT_EQ(Text(21, 23, 16), "│X│30 │ │60 │ │9");
  EXPECT_EQ(Fg(6, 30), Colour(role::Value));
  EXPECT_EQ(Fg(6, 6), Colour(role::Text));
}

TEST_F(FinanceTest, PaymentPeriodAndDiscount) {
  const struct {
    const char* script;
    double payablesDays, discount;
    int payablesMark, discountMark;
  } cases[] = {
      {"Enter Right Enter Esc", 60, 0, 30, 24},
      {"Enter End Enter Esc", 90, 0, 36, 24},
      {"Enter Esc Esc", 30, 0, 24, 24},
      {"Down Enter Right Right Enter Esc", 30, 0.05, 24, 36},
      {"Down Enter Right Enter Esc", 30, 0.02, 24, 30},
      {"Down Enter Right Esc Esc", 30, 0, 24, 24},
  };
  // Moving the bar does not store anything by itself: "Down Enter Right Esc Esc" leaves the
  // discount at 0, while the same move closed with Enter stores 0.02.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    CurrentGame().record.projectedCashFlow = 12345;  // stands for a stale forecast
    Play(FinanceDepartment, c.script);
    EXPECT_EQ(double(CurrentGame().record.payablesDays), c.payablesDays);
    EXPECT_EQ(double(CurrentGame().record.receivablesDiscount), c.discount);
    // Checks the three boxes of both rows, so an old mark that was not erased fails as well as a
    // missing new one.
    for (int col : {24, 30, 36}) {
      EXPECT_EQ(Text(21, col, 1), col == c.payablesMark ? "X" : " ") << col;
      EXPECT_EQ(Text(18, col, 1), col == c.discountMark ? "X" : " ") << col;
    }
    // Enter and Esc alike recompute the forecast and show it.
    EXPECT_NE(double(CurrentGame().record.projectedCashFlow), 12345);
    // The new forecast must also be printed, not just stored.
    EXPECT_EQ(Text(14, 27, 12).find("12,345"), std::string::npos);
  }
}

TEST_F(FinanceTest, LoanRepayment) {
  const char* kNoCash = "У Вас нет такой суммы денeг!";  // the "e" is Latin
  const char* kTooMuch = "Не возвращайте банку больше, чем Вы занимали!";
  // Cash may fall short by less than half a dollar: 999.6 pays 1000 and ends at -0.4, while 999.5
  // is refused. Loans follow the shown amount in the same way: 1000 typed against 999.6 owed takes
  // just 999.6 from the cash.
  const struct {
    double loans, cash;
    const char* amount;
    double newLoans, newCash;
    const char* message;
  } cases[] = {
      {5000, 999.6, "1000", 4000, 999.6 - 1000, nullptr},
      {5000, 999.5, "1000", 5000, 999.5, kNoCash},
      {500, 400, "1000", 500, 400, kNoCash},  // above both: the cash message
      {500, 2000, "1000", 500, 2000, kTooMuch},
      // The amount shown repays the loans whole, without a remainder of cents.
      {999.6, 2000, "1000", 0, 2000 - 999.6, nullptr},
      {0.6, 2000, "1", 0, 2000 - 0.6, nullptr},
      {5000, 5000, "5000", 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " of " + std::to_string(c.loans));
    SetUp();
    // Snaps pile up in printed, so a message from an earlier case would otherwise satisfy Showed.
    printed.clear();
    CurrentGame().record.loans = c.loans;
    CurrentGame().record.cash = c.cash;
    // A nonzero start shows that a repayment is added to the month's total and does not replace
    // it.
    CurrentGame().record.loanRepayments = 10;
    // The snap is taken while the error window waits; the wait lets it close.
    Play(FinanceDepartment,
         std::string("Down Down Enter \"") + c.amount + "\" Enter snap wait 6 Esc");
    // Balances come from subtractions with cents, so they are compared within rounding error.
    EXPECT_DOUBLE_EQ(double(CurrentGame().record.loans), c.newLoans);
    EXPECT_DOUBLE_EQ(double(CurrentGame().record.cash), c.newCash);
    EXPECT_DOUBLE_EQ(double(CurrentGame().record.loanRepayments), 10 + c.loans - c.newLoans);
    // The error window must appear in the refused cases and stay away in the others.
    EXPECT_EQ(Showed("СООБЩЕНИЕ ОБ ОШИБКЕ"), c.message != nullptr);
    if (c.message) {
      EXPECT_TRUE(Showed(c.message));
    }
  }
}

TEST_F(FinanceTest, RepaymentReprintsAndDisablesItsItem) {
  // The two repayments of 100,000 and 600,000 clear these loans exactly, and the cash covers both
  // with 100,000 left.
  CurrentGame().record.loans = 700000;
  CurrentGame().record.cash = 800000;
  // Still above the credit limit: no unused credit.
  Play(FinanceDepartment, "Down Down Enter \"100000\" Enter Esc");
  EXPECT_EQ(Text(6, 27, 12), "    $700,000");
  EXPECT_EQ(Text(10, 27, 12), "    $600,000");
  EXPECT_EQ(Text(12, 27, 12), "          $0");
  // Repaying all that is left: the item cannot be chosen any more.
  Play(FinanceDepartment, "Down Down Enter \"600000\" Enter Esc");
  EXPECT_EQ(double(CurrentGame().record.loans), 0);
  // The total adds up over two visits to the screen.
  EXPECT_EQ(double(CurrentGame().record.loanRepayments), 700000);
  EXPECT_EQ(Text(6, 27, 12), "    $100,000");
  EXPECT_EQ(Text(10, 27, 12), "          $0");
  EXPECT_EQ(Text(12, 27, 12), "    $500,000");
  EXPECT_EQ(Fg(8, 45), Colour(role::MenuDisabled));
}

TEST_F(FinanceTest, LoansShownAsZeroNoRepayment) {
  // Less than half a dollar prints as $0, and the repayment item follows the printed amount, not
  // the exact one.
  CurrentGame().record.loans = 0.4;
  Keep();
  // Down from the discount item skips the repayment and lands on the first graph.
  Play(FinanceDepartment, "Down Down Up Up Esc");
  EXPECT_EQ(Fg(8, 45), Colour(role::MenuDisabled));
  EXPECT_TRUE(RecordUnchanged());
}

TEST_F(FinanceTest, CancelledRepaymentChangesNothing) {
  // Neither Esc nor an empty field is a repayment. The cases share one record, so a change made by
  // one script would also fail those after it.
  for (const char* script : {"Down Down Enter Esc Esc", "Down Down Enter Enter Esc",
                             "Down Down Enter \"12\" Bksp Bksp Enter Esc"}) {
    SCOPED_TRACE(script);
    Play(FinanceDepartment, script);
    EXPECT_TRUE(RecordUnchanged());
  }
}

}  // namespace
