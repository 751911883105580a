/*
 * Tests the parts the department screens share: the frame, the share of revenue and the loop that
 * runs the menu. The loop is tried on a made-up department whose actions just count their calls,
 * so a script of keys can be checked by the counters, the number of panel drawings and the final
 * bar position. The last test opens the real departments and leaves them at once.
 */
#include "departments/department_frame.h"
#include "departments/departments.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "tests/departments/department_fixture.h"
#include "ui/colours.h"

namespace {

using testkit::Fg;
using testkit::Text;

using FrameTest = DepartmentTest;

// The rows of the captions follow from the four row numbers, and a reports row of 0 means the
// frame has no such box.
TEST_F(FrameTest, FrameOfEachLayout) {
  const struct {
    const char* title;
    int top, bottom, graphs, reports, titleCol;
  } cases[] = {
      {"ФИНАНСОВЫЙ ОТДЕЛ", 1, 23, 9, 14, 33},
      {"ОТДЕЛ ИССЛЕДОВАНИЙ И РАЗРАБОТОК", 5, 20, 13, 0, 26},
      {"ОТДЕЛ КОНТРОЛЯ КАЧЕСТВА", 4, 21, 12, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    DrawDepartmentFrame(CP(c.title), static_cast<int16_t>(c.top), static_cast<int16_t>(c.bottom),
                        static_cast<int16_t>(c.graphs), static_cast<int16_t>(c.reports));
    // The converted title has one byte per letter, so its size is its width in columns. Sixteen
    // letters leave 64 of 80 columns free, 32 on each side, so the first title starts at 33.
    EXPECT_EQ(Text(c.top + 1, c.titleCol, static_cast<int>(CP(c.title).size())), c.title);
    EXPECT_EQ(Text(c.top, 1, 1), "╔");
    EXPECT_EQ(Text(c.bottom, 80, 1), "╝");
    EXPECT_EQ(Text(c.top + 4, 41, 1), "╬");
    EXPECT_EQ(Text(c.top + 3, 16, 9), "СОСТОЯНИЕ");
    EXPECT_EQ(Text(c.top + 3, 57, 7), "РЕШЕНИЯ");
    EXPECT_EQ(Text(c.graphs + 1, 57, 7), "ГРАФИКИ");
    EXPECT_EQ(Text(c.graphs + 2, 41, 1), "╠");
    EXPECT_EQ(Fg(c.graphs, 60), Colour(role::Frame));
    bool reportsBox = false;
    // Looks at the whole frame area, so a stray reports box is found wherever it was drawn.
    for (int r = 1; r <= 24; ++r) reportsBox |= testkit::Row(r).find("ОТЧЕТЫ") != std::string::npos;
    EXPECT_EQ(reportsBox, c.reports != 0);
    if (c.reports) {
      EXPECT_EQ(Text(c.reports + 1, 58, 6), "ОТЧЕТЫ");
    }
    EXPECT_NE(testkit::Row(25).find("<Esc>"), std::string::npos);
  }
}

TEST_F(FrameTest, ShareOfRevenue) {
  // 50 of 200 is 25%. 9990 of 1000 meets the limit of 999.0 exactly. With no revenue the amount is
  // multiplied by 100, so 5 gives 500 and 20 is cut to 999.0.
  const struct {
    double revenue, amount, share;
  } cases[] = {
      {200, 50, 25}, {1000, 50000, 999.0}, {1000, 9990, 999.0}, {0, 5, 500}, {0, 20, 999.0},
  };
  for (const auto& c : cases) {
    CurrentGame().record.revenue = c.revenue;
    EXPECT_DOUBLE_EQ(RevenueShare(c.amount), c.share) << c.revenue << " " << c.amount;
  }
}

// A department of a decision, a graph and a decision, each counting its calls.
int g_calls[3];
// The loop writes the bar's place here through the pointer in kTest.
int16_t g_position;
void Decide0() { ++g_calls[0]; }
void Graph1() { ++g_calls[1]; }
void Decide2() { ++g_calls[2]; }
int g_panels;
void Panel() { ++g_panels; }
bool g_secondEnabled = true;
// Item 2 alone can be switched off; the flag is read at each call.
bool Enabled(int i) { return i != 2 || g_secondEnabled; }

// The rows are out of order on purpose: item 2 stands above the graph on the screen but after it
// in the table. The last value tells a decision from a graph.
const DepartmentItem kItems[] = {
    {6, "Решение", Decide0, true}, {12, "График", Graph1, false}, {7, "Другое", Decide2, true}};
const Department kTest = {"ОТДЕЛ", 1, 23, 9, 0, 44, 34, kItems, 3, &g_position, Panel, Enabled};

TEST_F(FrameTest, ScreenLoop) {
  const struct {
    const char* what;
    const char* script;
    int calls[3];
    int panels;
    int16_t position;
  } cases[] = {
      {"Esc at once", "Esc", {0, 0, 0}, 1, 0},
      // The order of Up/Down is the table's: item 2 (row 7) comes after the graph.
      {"a decision keeps the bar", "End Enter Enter Esc", {0, 0, 2}, 1, 2},
      {"a graph redraws and starts on the first item", "Down Enter Enter Esc", {1, 1, 0}, 2, 0},
      {"Esc keeps the position", "Down Esc", {0, 0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Counters are cleared for each case, but g_position is not. The second case leaves it at 2,
    // and in the third a single Down still reaches item 1, so a run starts on the first item.
    g_calls[0] = g_calls[1] = g_calls[2] = 0;
    g_panels = 0;
    Play([] { RunDepartment(kTest); }, c.script);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_calls[i], c.calls[i]) << i;
    // One drawing on entry and one more after a graph, which takes over the screen; a decision
    // adds none.
    EXPECT_EQ(g_panels, c.panels);
    EXPECT_EQ(g_position, c.position);
  }
  EXPECT_EQ(Text(6, 45, 7), "Решение");
  EXPECT_EQ(Fg(6, 46), Colour(role::Text));
}

TEST_F(FrameTest, DisabledItemIsSkipped) {
  g_secondEnabled = false;
  g_calls[0] = g_calls[1] = g_calls[2] = 0;
  // Up from the first item wraps to the end of the table, passes the disabled item 2 and stops on
  // the graph.
  Play([] { RunDepartment(kTest); }, "Up Enter Esc");
  // Restored at once, because the flag is global and the other tests expect item 2 to be enabled.
  g_secondEnabled = true;
  EXPECT_EQ(g_calls[2], 0);
  EXPECT_EQ(g_calls[1], 1);
  EXPECT_EQ(Fg(7, 46), Colour(role::MenuDisabled));
}

TEST_F(FrameTest, EveryDepartmentLeavesOnEscUnchanged) {
  void (*const departments[])() = {
      FinanceDepartment, PurchasingDepartment, ProductionDepartment, EngineeringDepartment,
      QualityDepartment, ResearchDepartment,   SalesDepartment};
  // All seven run on the same record and are compared with the snapshot from SetUp.
  for (auto d : departments) {
    Play(d, "Esc");
    EXPECT_TRUE(RecordUnchanged());
  }
}

}  // namespace
