#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/series.h"
#include "sim/game.h"
#include "tests/reports/report_fixture.h"
#include "views/descriptions.h"
#include "views/forecast.h"
#include "views/text_files.h"

class Pages : public ReportTest {};

TEST_F(Pages, ForecastAcrossDecember) {
  CurrentGame().record.monthCounter = 11;
  SetHist(CurrentGame().record, series::priceHistory, 11, 50);
  SetHist(CurrentGame().record, series::priceHistory, 10, 99);  // last month's price does not count
  CurrentGame().record.schedule[0][0] = 100;
  CurrentGame().record.schedule[2][0] = 1234;
  CurrentGame().record.schedule[11][0] = 30000;
  Run("Esc", ShowDemandForecast);
  struct Row {
    int row;
    const char* text;  // month, quantity and revenue columns
  } rows[] = {{8, "НОЯ 91|    100|     $5,000"},
              {9, "ДЕК 91|      0|         $0"},
              {10, "ЯНВ 92|  1,234|    $61,700"},
              {19, "ОКТ 92| 30,000| $1,500,000"}};
  for (const Row& r : rows)
    EXPECT_EQ(Text(r.row, 18, 6) + "|" + Text(r.row, 31, 7) + "|" + Text(r.row, 47, 11), r.text);
}

class Descriptions : public ReportTest {
 protected:
  // A description file whose record n holds the words given for it.
  void WriteFile(const std::map<int, int>& wordsOf) {
    std::string file(17 * kDescriptionRecordSize, '\0');
    for (auto [record, words] : wordsOf) {
      std::string text;
      for (int w = 0; w < words; ++w) {
        if (w) text += ' ';
        text += CP("слов");
      }
      text.copy(&file[(record - 1) * kDescriptionRecordSize], text.size());
    }
    dir.Write("kvdesc.rnd", file);
    OpenTextFiles();
  }
  testkit::TempDir dir;
};

// Eleven words of four letters make a broken line; 177 words make 15 of them
// and a last line of 59 characters, rows 6 to 21.
TEST_F(Descriptions, SixteenLinesFitOnePage) {
  WriteFile({{2, 177}, {3, 178}});
  Run("Enter snap Esc Esc", ShowDescriptions);
  ASSERT_EQ(Snaps().size(), 1u);
  EXPECT_NE(Snaps()[0].find("Финансовый отдел"), std::string::npos);
  EXPECT_EQ(Snaps()[0].find("Продолжение"), std::string::npos);

  Run("Down Enter snap Esc snap Esc Esc", ShowDescriptions);
  const std::vector<std::string> pages = Snaps();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("Отдел Снабжения"), std::string::npos);
  EXPECT_NE(pages[1].find("Снабжения"), std::string::npos);
  EXPECT_NE(pages[1].find("Продолжение...."), std::string::npos);
  // The menu comes back with the bar on the description just read.
  EXPECT_EQ(testkit::Bg(9, 11), Colour(role::MenuBarBack));
  EXPECT_EQ(Text(8, 11, 10), "Финансовый");
}
