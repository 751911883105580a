// What the course report teaches with: the decisions that changed and the
// events of each month, the class's quartiles, and the record lines they come from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "records/report.h"
#include "records/teaching.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/memos.h"

namespace {

using course::Change;
using course::EventKind;
using course::Month;

// The number serves as both the running month and the calendar month, so it fits only months 1 to
// 12 of 1996. Everything not set here keeps its default, so two of these months differ in nothing
// but their date until a test changes one.
Month At(int month) {
  Month e;
  e.month = month;
  e.year = 1996;
  e.monthOfYear = month;
  e.price = 495;
  e.plantsOpen = 1;
  return e;
}

// Months 4 to 8 with one decision or event at a time.
course::Course Known() {
  course::Course c;
  c.header.player = "Иванова";
  c.header.startMonth = 4;
  c.header.endMonth = 30;
  c.header.baseYear = 1996;
  // Month 3 has the same price and no other decision, so month 4 compares equal to it and the
  // first change falls in month 5.
  c.before = At(3);
  for (int m = 4; m <= 8; ++m) c.months.push_back(At(m));
  // Taken only after the last push_back, since growing the vector could move its elements. e[0] is
  // month 4, so e[n] is month 4 + n.
  Month* e = &c.months[0];
  e[1].overtime[1] = 1;  // month 5 on, and on after
  // A decision has to be carried through to month 8; a month left at 0 would count as switching it
  // off again.
  e[2].overtime[1] = e[3].overtime[1] = e[4].overtime[1] = 1;
  e[2].price = e[3].price = e[4].price = 520;  // month 6
  // Back at 0 in month 8, yet the expected list has no row for that: a repayment is told as an
  // amount, with nothing before it. Market research, also for month 7 only, gives a second row
  // when it stops.
  e[3].loanRepaid = 5000;                       // month 7 only
  e[3].marketResearch = 1200;                   // months 7 to 7
  e[1].lostOrders = 120;
  e[2].crisisMonths = 1;
  e[3].crisisMonths = 2;
  e[3].newLoans = 25000;
  // Four memos, but only the breakthrough and the losses are expected as events. Lost orders are
  // told from the lostOrders count, which is 0 in this month.
  e[4].memos = {memo::Breakthrough, memo::EconomicOverview, memo::LostOrders, memo::Losses};
  return c;
}

TEST(Teaching, EachDecisionIsMarkedInTheMonthItWasFirstInForce) {
  using Row = std::tuple<int, std::string, std::string, std::string>;
  std::vector<Row> got;
  for (const Change& ch : course::DecisionChanges(Known())) got.emplace_back(ch.month, ch.key, ch.from, ch.to);
  // Whole vectors are compared, so the order counts too: by month, and within month 7 the
  // repayment before the research.
  const std::vector<Row> want = {
      {5, "overtime1", "выкл.", "вкл."},     {6, "price", "$495", "$520"},
      {7, "loanRepaid", "", "$5,000"},       {7, "marketResearch", "выкл.", "вкл."},
      {8, "marketResearch", "вкл.", "выкл."},
  };
  EXPECT_EQ(got, want);

  // Without the decisions before the record began, its first month has none to compare.
  course::Course c = Known();
  c.before.reset();
  // With month 3 still there, 495 to 999 would be a change in month 4. Without it the first change
  // is in month 5, where the price returns to 495 and overtime begins.
  c.months[0].price = 999;
  EXPECT_EQ(course::DecisionChanges(c).front().month, 5);
}

TEST(Teaching, EventsAreToldInTheirMonths) {
  using Row = std::tuple<int, EventKind, std::string>;
  std::vector<Row> got;
  for (const course::Event& e : course::Events(Known())) got.emplace_back(e.month, e.kind, e.text);
  // One crisis month gives the first warning and two give the second. In month 7 the warning comes
  // before the new loans.
  const std::vector<Row> want = {
      {5, EventKind::StockOut, "Потерянные заказы: 120"},
      {6, EventKind::Bank, "Предупреждение банка о превышении кредита"},
      {7, EventKind::Bank, "Второе предупреждение банка о превышении кредита"},
      {7, EventKind::Bank, "Новые займы $25,000"},
      {8, EventKind::Breakthrough, "Записка: Научно-технический прорыв"},
      {8, EventKind::Memo, "Записка: Убытки"},
  };
  EXPECT_EQ(got, want);
}

TEST(Teaching, TheReportMarksTheChangeAtItsMonth) {
  const std::string page = course::CourseReport(Known());
  // Month 6 is the third point of the charts; the chronicle has its row.
  EXPECT_NE(page.find("<rect class=\"mark\" data-point=\"2\""), std::string::npos);
  EXPECT_NE(page.find("<title>ИЮН 96: Цена $495 → $520</title>"), std::string::npos);
  const size_t row = page.find("<tr data-month=\"6\">");
  ASSERT_NE(row, std::string::npos);
  EXPECT_NE(page.find("<li>Цена $495 → $520</li>", row), std::string::npos);
  // The search from month 6's row runs on to the end of the page, so the entry must also stand
  // before month 7's row begins.
  EXPECT_LT(page.find("<li>Цена $495 → $520</li>", row), page.find("<tr data-month=\"7\">"));
  // No origin: nothing to play the automatic players from, and the page says why.
  EXPECT_NE(page.find("Сравнить не с чем"), std::string::npos);
}

// The automatic players start from a game as generated, and from nothing else.
TEST(Teaching, TheAutomaticPlayersStartOnlyFromAGameAsGenerated) {
  Game game;
  ASSERT_TRUE(MakeNewGame(game, VELMORA_DATA_DIR "/NORMAL.ENV", VELMORA_DATA_DIR "/kvdata.rnd").ok());
  course::Course c = Known();
  // The generator's state goes with the image, taken right after the game is generated and before
  // anything is played.
  c.origin = course::Origin{course::ImageOf(game.record), game.random.State(), 0};
  const std::vector<course::AutoCourse> autos = course::PlayAutomatic(c);
  ASSERT_EQ(autos.size(), 2u);
  for (const course::AutoCourse& a : autos) {
    // NORMAL's course: months 4 to 39, played to its end.
    ASSERT_EQ(a.course.months.size(), 36u) << a.name;
    EXPECT_EQ(a.course.months.front().month, 4);
    EXPECT_EQ(a.course.header.status, course::Status::Over);
  }
  EXPECT_EQ(autos[0].name, "steady");
  EXPECT_EQ(autos[1].name, "passive");

  const struct {
    const char* what;
    void (*spoil)(GameRecord&);
  } damaged[] = {
      {"a game already under way", [](GameRecord& g) { g.monthCounter = 5; }},
      {"a course past the months of the record", [](GameRecord& g) { g.endMonth = 30000; }},
      {"a start after the end", [](GameRecord& g) { g.startMonth = 50; }},
      {"nothing at all", [](GameRecord& g) { g = GameRecord{}; }},
  };
  for (const auto& d : damaged) {
    // A fresh copy for each case, so that one damage doesn't carry over into the next.
    GameRecord g = game.record;
    d.spoil(g);
    c.origin->image = course::ImageOf(g);
    EXPECT_TRUE(course::PlayAutomatic(c).empty()) << d.what;
    // The report is still written, with a reason other than the one given when there is no origin.
    EXPECT_NE(course::CourseReport(c).find("начало курса в записи повреждено"), std::string::npos)
        << d.what;
  }
}

TEST(Teaching, QuartilesOfASmallClass) {
  struct Case {
    std::vector<double> values;
    int count;
    double q1, median, q3;
  };
  // The expected values interpolate between sorted neighbours at position p * (n - 1). For 1, 2,
  // 3, 4 the first quartile is at 0.75, giving 1.75, and the third at 2.25, giving 3.25. An empty
  // class gives zeros.
  const Case cases[] = {
      {{}, 0, 0, 0, 0},
      {{7}, 1, 7, 7, 7},
      {{5, 1, 4, 2, 3}, 5, 2, 3, 4},
      {{4, 1, 3, 2}, 4, 1.75, 2.5, 3.25},
      {{-100, 300, std::nan("")}, 2, 0, 100, 200},  // what is no number is left out
  };
  for (const Case& c : cases) {
    const course::Spread s = course::SpreadOf(c.values);
    EXPECT_EQ(s.count, c.count);
    EXPECT_DOUBLE_EQ(s.q1, c.q1);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.q3, c.q3);
  }
}

TEST(Teaching, TheClassStandsBesideTheStudent) {
  std::vector<course::Summary> summaries(4);
  // Sorted positions 0.75, 1.5 and 2.25 give -4000 + 0.75 * 5000 = -250, then 2000, then 3000 +
  // 0.25 * 7000 = 4750.
  const double profits[] = {-4000, 1000, 3000, 10000};
  for (size_t i = 0; i < 4; ++i) summaries[i].cumProfit = profits[i];
  const course::ClassFigures group = course::FiguresOf(summaries);
  EXPECT_EQ(group.courses, 4);
  EXPECT_DOUBLE_EQ(group.profit.median, 2000);
  const std::string page = course::CourseReport(Known(), &group);
  const size_t median = page.find("<tr data-who=\"median\"");
  ASSERT_NE(median, std::string::npos);
  EXPECT_NE(page.find("data-k=\"profit\">$2,000<", median), std::string::npos);
  // Should the row be missing, the inner find gives npos, the outer one then finds nothing, and
  // the check fails.
  EXPECT_NE(page.find("data-k=\"profit\">-$250<", page.find("<tr data-who=\"q1\"")), std::string::npos);
  EXPECT_NE(page.find("data-k=\"profit\">$4,750<", page.find("<tr data-who=\"q3\"")), std::string::npos);
}

TEST(Teaching, TheRecordKeepsTheNewLinesAndReadsMonthsWithoutThem) {
  course::Course c = Known();
  c.origin = course::Origin{};
  // Above 2147483647, so a reader going through a signed 32-bit number would not bring it back.
  c.origin->random = 4000000000u;
  c.origin->image[17] = 0xAB;
  c.months[2].selling = 1234.5;
  c.image.emplace();
  course::Course back;
  std::string error;
  ASSERT_TRUE(course::Parse(course::Format(c), back, error)) << error;
  ASSERT_TRUE(back.before && back.origin);
  EXPECT_EQ(back.before->month, 3);
  EXPECT_EQ(back.origin->random, 4000000000u);
  EXPECT_EQ(back.origin->image, c.origin->image);
  EXPECT_EQ(back.months[4].memos, c.months[4].memos);
  // 1234.5 is exact in binary, so plain equality will do.
  EXPECT_EQ(back.months[2].selling, 1234.5);
  EXPECT_EQ(back.months[3].newLoans, 25000);

  // A month line of an older record, without the added fields, reads them as none.
  std::string text = course::FormatHeader(c) + course::FormatMonth(c.months[0]) +
                     course::FormatImage(*c.image);
  // Each key takes its leading comma along, so the line stays well formed. Month 4 has none of the
  // three set, which is why these exact texts occur.
  for (const char* key : {",\"memos\":[]", ",\"newLoans\":0", ",\"selling\":0"}) {
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    text.erase(at, std::strlen(key));
  }
  ASSERT_TRUE(course::Parse(text, back, error)) << error;
  // back still holds both from the parse above, so Parse has to clear what the new text lacks.
  EXPECT_FALSE(back.before || back.origin);
  EXPECT_TRUE(back.months[0].memos.empty());

  // Damaged added lines and fields are refused with the reason.
  const struct {
    std::string from, to, reason;
  } damaged[] = {
      {"\"memos\":[]", "\"memos\":[\"x\"]", "нет поля \"memos\""},
      {"\"type\":\"origin\",\"size\":9350,\"random\":4000000000", "\"type\":\"origin\",\"random\":-1",
       "начало курса повреждено"},
  };
  for (const auto& d : damaged) {
    // Formatted anew for each case, so a refusal comes from that one replacement alone.
    std::string bad = course::Format(c);
    const size_t at = bad.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.from;
    bad.replace(at, d.from.size(), d.to);
    EXPECT_FALSE(course::Parse(bad, back, error));
    EXPECT_NE(error.find(d.reason), std::string::npos) << error;
  }
}

}  // namespace
