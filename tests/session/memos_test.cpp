#include "views/memos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "sim/run_state.h"
#include "tests/session/session_fixture.h"
#include "views/page_layout.h"
#include "views/text_files.h"

using testkit::Text;

namespace {

void FreshRecord() {
  std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  for (int i = 0; i < 20; ++i) CurrentGame().record.memoQueue[i] = -1;
  CurrentGame().record.monthCounter = 10;
  CurrentGame().record.baseYear = 1996;
  // Every trend flat unless a case moves it.
  for (int i = 0; i < 45; ++i) CurrentGame().record.trends[i] = 1000;
}

void SetTrend(int group, float before, float now, float ahead) {
  CurrentGame().record.trends[3 * group] = before;
  CurrentGame().record.trends[3 * group + 1] = now;
  CurrentGame().record.trends[3 * group + 2] = ahead;
}

bool Contains(const std::string& cp866, const char* utf8) {
  return cp866.find(CP(utf8)) != std::string::npos;
}

}  // namespace

TEST(ComposedMemos, ThresholdsOfTheChanges) {
  struct Case {
    int memo, group;
    float before, now, ahead;
    const char* says;  // the "p" of "возpос", "возpосла", "pавным" is the Latin letter
  } cases[] = {
      {0, 0, 1000, 1001, 1001, "ВНП остался неизменным в этом квартале. "},  // exactly +0.1 %
      {0, 0, 1000, 1020, 1020, "ВНП возpос в этом квартале на 2.0%. "},
      {0, 0, 1000, 1000, 1040, "предсказывают быстpое увеличение  ВНП"},
      {0, 0, 1000, 1000, 980, "предсказывают умеренное понижение  ВНП"},
      {0, 2, 800, 815, 815, "Процентная ставка осталась неизменной в этом квартале"},  // +0.15
      {0, 2, 815, 800, 800, "Процентная ставка понизилась в этом квартале на "},       // -0.15
      {0, 2, 800, 800, 900, "процентной ставки мала."},
      {1, 3, 1000, 900, 900, "товар  понизился в этом квартале на 10.0% и составляет 900 штук"},
      {1, 4, 1000, 1000, 1000, "Цены конкурентов остались неизменными в этом квартале"},
      {2, 11, 2, 2, 2, "Период задержки  остается pавным 2 мес."},
      {2, 11, 2, 3, 3, "Период задержки  увеличился до 3 мес."},
  };
  for (const Case& c : cases) {
    FreshRecord();
    SetTrend(c.group, c.before, c.now, c.ahead);
    const std::string body = ComposeMemo(c.memo);
    EXPECT_TRUE(Contains(body, c.says)) << c.says << "\n" << cp866::ToUtf8(body);
  }
}

TEST(FilledMemos, ValuesInTheOrderOfTheMarks) {
  FreshRecord();
  GameRecord& g = CurrentGame().record;
  SetHist(g, series::priceHistory, 9, 100);
  g.commissionRate = 0.05;
  g.envParams[envParam::salesStaffPayroll] = 1000;
  g.orders = 50;
  g.lostOrders = 1234;
  const char* names[7] = {"Motor", "Stator", "Rotor", "Steel", "Copper", "Iron", "Bearing"};
  for (int k = 0; k < 7; ++k) {
    std::strcpy(g.productNames[k], names[k]);
    g.actual[k] = 10;
  }
  g.actual[1] = g.actual[4] = g.actual[5] = 0;  // the first of each kind with none is named
  std::strcpy(g.envName3, "ROTEX");
  SetHist(g, series::unitHoursHistory, 9, 108);
  SetHist(g, series::marketShareHistory, 9, 1970);
  g.inventoryValue = 1234567;
  SetHist(g, series::inventoryTurnsHistory, 9, 27);
  g.bookCash = -120000;
  g.schedule[0][0] = 4500;
  g.repeatOrders = 343;
  g.plannedSalesUnits = 4522;
  g.newSupplierMaterial = 2;
  SetHist(g, MaterialPriceSeries(2), 8, 40);
  SetHist(g, MaterialPriceSeries(2), 9, 30);
  struct Case {
    int memo;
    const char* text;
    const char* filled;
  } cases[] = {
      {35, "a=b=c=d", "a$100b$5c$20d"},  // price, commission, cost per order
      {36, "=/=", "$20/$5"},
      {3, "= и =", "1,234 и включить сверхурочную работу или открыть завод в Производственном отделе"},
      {5, "без =значений", "без значений"},
      {8, "= ч, =", "10.8 ч, ROTEX"},
      {11, "=", "Copper"},
      {13, "=", "Stator"},
      {20, "=", "19.7%"},
      {23, "= / =", "$1,234,567 / 2.7"},
      {26, "=", "$6,000"},             // five percent of the deficit
      {29, "= > =", "4,843 > 4,522"},  // forecast with repeat orders, then what the plan sells
      {34, "= = =", "Copper $10 $10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp866::ToUtf8(FillMemo(c.memo, CP(c.text))), c.filled) << c.memo;
  }
}

// Advice never asks for what is in force: overtime is advised only where it
// is off, a plant once it is on; the loss's price advice only when the price
// is not well above the break-even price.
TEST(FilledMemos, AdviceFitsTheDecisionsInForce) {
  struct Case {
    int memo;
    double product, semiA, semiB;  // overtime
    const char* says;
  } cases[] = {
      {memo::LostOrders, 0, 0, 0, "включить сверхурочную работу или открыть завод"},
      {memo::LostOrders, 1, 0, 1, "включить сверхурочную работу по полуфабрикатам (по готовому изделию она уже включена)"},
      {memo::LostOrders, 1, 1, 1, "открыть завод в Производственном отделе: сверхурочная работа уже включена"},
      {memo::RepeatOrders, 0, 1, 1, "включите сверхурочную работу в Производственном отделе"},
      {memo::RepeatOrders, 1, 1, 0, "по полуфабрикатам (по готовому изделию она уже включена)"},
      {memo::RepeatOrders, 1, 1, 1, "откройте завод в Производственном отделе (сверхурочная работа уже включена)"},
      {memo::SemiFinishedShortages, 1, 0, 1, "помогает сверхурочная работа"},
      {memo::SemiFinishedShortages, 1, 1, 1, "поможет завод: сверхурочная уже включена"},
      {memo::Capacity, 0, 0, 0, "временная, включите сверхурочную работу"},
      {memo::Capacity, 1, 0, 0, "уже включена, и мощностей все равно не хватает: откройте завод"},
      {memo::ShortageWarning, 0, 0, 0, "включите сверхурочную работу по готовому изделию"},
      {memo::ShortageWarning, 1, 1, 1, "уже включена; если мощностей не хватает и с ней, откройте завод"},
  };
  for (const Case& c : cases) {
    FreshRecord();
    GameRecord& g = CurrentGame().record;
    g.overtime[0] = c.product;
    g.overtime[1] = c.semiA;
    g.overtime[2] = c.semiB;
    // The advice is the memo's last mark.
    const std::string marks = c.memo == memo::Capacity || c.memo == memo::SemiFinishedShortages ? "="
                              : c.memo == memo::ShortageWarning                                  ? "==="
                                                                                                 : "==";
    const std::string shown = cp866::ToUtf8(FillMemo(c.memo, CP(marks)));
    EXPECT_NE(shown.find(c.says), std::string::npos) << c.memo << ": " << shown;
    if (c.product != 0) {
      EXPECT_EQ(shown.find("включите сверхурочную работу по готовому"), std::string::npos);
    }
  }

  // The loss: a unit cost of $100 and no fixed costs make the break-even price $100.
  const struct {
    int price;
    double lost;
    const char *says, *not_;
  } losses[] = {
      {104, 0, "Прежде всего сравните цену продажи с ценой нулевой прибыли", "заметно выше"},
      {150, 0, "Цена продажи $150 заметно выше цены нулевой прибыли $100", "Прежде всего"},
      {150, 30, "убытки дал малый объем продаж, в том числе из-за нехватки товара", "Прежде всего"},
  };
  for (const auto& c : losses) {
    FreshRecord();
    GameRecord& g = CurrentGame().record;
    SetHist(g, series::priceHistory, 9, c.price);
    g.unitCost = 100;
    g.plannedSalesUnits = 1000;
    g.lostOrders = c.lost;
    const std::string shown = cp866::ToUtf8(FillMemo(memo::Losses, CP("=")));
    EXPECT_NE(shown.find(c.says), std::string::npos) << shown;
    EXPECT_EQ(shown.find(c.not_), std::string::npos) << shown;
  }
}

// The summary compares like periods: the course's last twelve months with its
// first twelve (halves of a shorter course, and only then says so), in words
// that agree; the share moves in percentage points; revenue and profit are
// summed from the record's exact figures when the shell gives them.
TEST(FilledMemos, CourseSummary) {
  struct Case {
    const char* what;
    int startMonth, endMonth;
    int firstRevenue, lastRevenue;  // thousands a month in each compared period
    int firstProfit, lastProfit;
    int shareBefore, shareAtEnd;        // hundredths of a percent
    int retainedBefore, retainedAtEnd;  // thousands
    double exact;  // dollars a month the exact figures add in the last period; 0: none given
    const char* filled;
  } cases[] = {
      // A growing company whose last months are only a quarter of a year: the
      // whole last twelve months count, not the year to date.
      {"growing", 4, 39, 1000, 1500, 100, 90, 1807, 3611, 50, 51, 0,
       "36|выросла| на 18.0\u00A0п.п. (с 18.1% до 36.1%)|вырос| на $6,000,000|снизилась| на $120,000|"
       "не изменилась||"},
      {"shrinking", 4, 39, 900, 800, -5, -5, 1500, 1495, 900, 100, 0,
       "36|не изменилась||снизился| на $1,200,000|не изменилась||снизилась| на $800,000|"},
      {"fell", 7, 36, 900, 800, -5, -5, 2500, 1500, 900, 100, 0,
       "30|снизилась| на 10.0\u00A0п.п. (с 25.0% до 15.0%)|снизился| на $1,200,000|не изменилась||"
       "снизилась| на $800,000|"},
      // The exact figures: $158.50 more a month than the thousands of the series.
      {"exact figures", 4, 39, 1000, 1500, 100, 163, 1000, 1000, 0, 0, 158.5,
       "36|не изменилась||вырос| на $6,001,902|выросла| на $757,902|не изменилась||"},
      // Ten months: the last five against the first five.
      {"short course", 7, 16, 100, 200, 0, 3, 1000, 1000, 0, 0, 0,
       "10|не изменилась||вырос| на $500,000|выросла| на $15,000|не изменилась||"
       " В курсе короче двух лет сравниваются его вторая и первая половины."},
  };
  for (const Case& c : cases) {
    FreshRecord();
    GameRecord& g = CurrentGame().record;
    g.startMonth = c.startMonth;
    g.endMonth = c.endMonth;
    const int length = c.endMonth - c.startMonth + 1;
    const int compared = length / 2 < 12 ? length / 2 : 12;
    for (int m = 1; m <= c.endMonth; ++m) {
      const bool first = m >= c.startMonth && m < c.startMonth + compared;
      const bool last = m > c.endMonth - compared;
      // Months outside both periods (the warm-up, the middle) must not count.
      SetHist(g, series::revenueHistory, m, first ? c.firstRevenue : last ? c.lastRevenue : 7777);
      SetHist(g, series::profitHistory, m, first ? c.firstProfit : last ? c.lastProfit : -7777);
    }
    if (c.exact != 0)
      SetMonthFigures([&](int m, double& revenue, double& profit) {
        const double extra = m > c.endMonth - compared ? c.exact : 0;
        revenue = 1000.0 * Hist(g, series::revenueHistory, m) + extra;
        profit = 1000.0 * Hist(g, series::profitHistory, m) + extra;
        return true;
      });
    g.ytd[ytdLine::revenue] = 1;  // the year to date is not compared
    g.profitYtd = 1;
    SetHist(g, series::marketShareHistory, c.startMonth - 1, c.shareBefore);
    SetHist(g, series::marketShareHistory, c.endMonth, c.shareAtEnd);
    SetHist(g, series::retainedEarningsHistory, c.startMonth - 1, c.retainedBefore);
    SetHist(g, series::retainedEarningsHistory, c.endMonth, c.retainedAtEnd);
    EXPECT_EQ(cp866::ToUtf8(FillMemo(memo::CourseSummary, CP("=|=|=|=|=|=|=|=|=|="))), c.filled)
        << c.what;
    SetMonthFigures(nullptr);
  }
}

using MemoScreens = SessionTest;

TEST_F(MemoScreens, EveryMemoTextFillsAllItsMarks) {
  FreshRecord();
  OpenTextFiles();
  for (int memo = 3; memo < memo::kCount; ++memo) {
    const std::string text = MemoRecord(memo - 2);
    EXPECT_FALSE(text.empty()) << memo;
    EXPECT_EQ(FillMemo(memo, text).find('='), std::string::npos) << memo;
  }
  CloseTextFiles();
}

// Whole courses on the bundled environments: every memo the rules post is
// filled without marks left or overflowing figures, fits the pages its kind
// may take, turns its pages at paragraph ends, and says what its figures show.
TEST_F(MemoScreens, PostedMemosFitAndAgreeWithTheirFigures) {
  // A figure too wide for its picture starts with the overflow mark '%'.
  const auto overflows = [](const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '%' && std::strchr("-+$0123456789", text[i + 1])) return true;
    return false;
  };
  std::set<int> posted;
  for (const char* env : {"NORMAL.ENV", "KRIZIS.ENV", "ROST.ENV"}) {
    for (Strategy strategy : {Strategy::Passive, Strategy::Steady, Strategy::Reckless}) {
      // The memo screens read the current game: the course is played in it.
      Game& game = CurrentGame();
      game = Game{};
      game.random.Draw(0, 1234);
      const std::string data = VELMORA_DATA_DIR;
      ASSERT_TRUE(MakeNewGame(game, data + "/" + env, data + "/kvdata.rnd").ok()) << env;
      StartCourse(game);
      OpenTextFiles();
      while (CourseStatusNow(game) == CourseStatus::Running) {
        DecideMonth(game, strategy);
        AdvanceMonth(game);
        const GameRecord& g = game.record;
        const int j = g.monthCounter - 1;
        for (int i = 0; i < 20 && g.memoQueue[i] != -1; ++i) {
          const int memo = g.memoQueue[i];
          posted.insert(memo);
          SCOPED_TRACE(std::string(env) + " month " + std::to_string(j) + " memo " +
                       std::to_string(memo));
          const std::string body = memo <= memo::MaterialsMarket
                                       ? ComposeMemo(memo)
                                       : FillMemo(memo, MemoRecord(memo - 2));
          const std::string shown = cp866::ToUtf8(body);
          EXPECT_FALSE(overflows(shown)) << shown;
          const auto pages = LayOutPages(body, kMemoPage);
          EXPECT_LE(pages.size(), memo <= memo::MaterialsMarket ? 2u : 1u) << shown;
          for (size_t p = 0; p + 1 < pages.size(); ++p) EXPECT_FALSE(pages[p].back().justified);
          if (memo > memo::MaterialsMarket) {
            EXPECT_EQ(body.find('='), std::string::npos);
            EXPECT_EQ(shown.find("  "), std::string::npos) << "a value left empty: " << shown;
          }
          // What the texts say of the figures they show.
          if (memo == memo::UnitHours) {  // "трудоемкость не снизилась"
            EXPECT_EQ(Hist(g, series::unitHoursHistory, j),
                      Hist(g, series::unitHoursHistory, j - 1));
          }
          if (memo == memo::RepayLoans) {  // "больше суммы займов"
            EXPECT_GT(double(g.cash), double(g.loans));
          }
          if (memo ==
              memo::ShortageWarning) {  // the sales the plan allows fall short of the orders
            EXPECT_LT(int(g.plannedSalesUnits), g.schedule[0][0] + g.repeatOrders);
          }
          // Overtime is advised only while it is off, and said to be on only when it is.
          if (memo == memo::LostOrders || memo == memo::RepeatOrders || memo == memo::Capacity ||
              memo == memo::ShortageWarning) {
            const bool saysOn = shown.find("уже включена") != std::string::npos;
            EXPECT_EQ(saysOn, g.overtime[0] != 0) << shown;
          }
        }
      }
      CloseTextFiles();
    }
  }
  // The courses reach the memos whose texts claim something of their figures.
  for (int memo : {memo::UnitHours, memo::RepayLoans, memo::ShortageWarning})
    EXPECT_TRUE(posted.count(memo)) << memo;
}

TEST_F(MemoScreens, SequelMarkWhenAParagraphMovesOn) {
  FreshRecord();
  std::string body = "Short.&";
  for (int i = 0; i < 13 * 8; ++i) body += "abcdef ";  // 13 lines: not after row 11
  OnSnap([] {
    EXPECT_EQ(Text(9, 11, 6), "Short.");
    EXPECT_EQ(Text(11, 11, 6), "      ");
    EXPECT_EQ(Text(22, 56, 15), "(далее - <Esc>)");  // flush with the right of the lines
  });
  OnSnap([] {
    EXPECT_EQ(Text(8, 11, 6), "abcdef");
    EXPECT_EQ(Text(22, 56, 15), std::string(15, ' '));  // the last page has no sequel
  });
  hl.Script("snap Esc snap Esc");
  ShowMemoPage("Ann", CP("Финансового отдела"), CP("Тема"), body);
  EXPECT_EQ(ChecksRun(), 2u);
}

TEST_F(MemoScreens, PagesOfAMemo) {
  FreshRecord();
  std::string body;
  for (int i = 0; i < 15 * 8; ++i) body += "abcdef ";  // 15 lines
  OnSnap([] {
    EXPECT_EQ(Text(5, 7, 42), "СОСТАВИЛ: Ann, менеджер Финансового отдела");
    EXPECT_EQ(Text(22, 11, 6), "abcdef");
  });
  OnSnap([] {
    EXPECT_EQ(Text(4, 7, 4), "Тема");
    EXPECT_EQ(Text(5, 7, 14), "Продолжение...");
    EXPECT_EQ(Text(8, 11, 6), "abcdef");
    EXPECT_EQ(Text(9, 11, 6), "      ");
  });
  hl.Script("snap Esc snap Esc");
  ShowMemoPage("Ann", CP("Финансового отдела"), CP("Тема"), body);
  EXPECT_EQ(ChecksRun(), 2u);
}

TEST_F(MemoScreens, ListOfMoreMemosThanTheFrameHolds) {
  FreshRecord();
  for (int i = 0; i < 19; ++i)
    CurrentGame().record.memoQueue[i] = static_cast<int16_t>(i < 12 ? 4 : 3);
  OnSnap([] {
    EXPECT_EQ(Text(18, 25, 16), "Повторные заказы");
    EXPECT_EQ(Text(19, 25, 16), "Другие сводки...");
  });
  OnSnap([] {
    EXPECT_EQ(Text(7, 23, 19), "► Потерянные заказы");
    EXPECT_EQ(Text(13, 25, 17), "Потерянные заказы");  // the 19th memo
    EXPECT_EQ(Text(14, 25, 16), std::string(16, ' '));
    EXPECT_EQ(Text(19, 25, 16), "Другие сводки...");
  });
  hl.Script("snap End Enter snap Esc");
  ShowMemoList();
  EXPECT_EQ(ChecksRun(), 2u);
  // An empty list: its only item shows nothing and the list stays.
  FreshRecord();
  OnSnap([] { EXPECT_EQ(Text(6, 25, 18), "Сегодня сводок нет"); });
  hl.Script("Enter snap Esc");
  ShowMemoList();
  EXPECT_EQ(ChecksRun(), 3u);
}
