#include "views/page_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr PageGeometry kMemo{9, 22, 8, 22};

// Eight words of six letters a line: the ninth word reaches the 60th character
// and moves to the next line. The n-th line is left open (56 characters) for
// the tail the case appends.
std::string FullLines(int n) {
  std::string body;
  for (int i = 0; i < n * 8; ++i) body += "abcdef ";
  return body;
}

}  // namespace

TEST(PageLayout, BreaksAtTheLastBlankAmongTheFirst59) {
  std::string word58(58, 'x');
  struct Case {
    std::string body;
    std::string first;
    bool justified;
    std::string second;
  } cases[] = {
      // blank at index 58 (the 59th character) is the break: 58 characters kept
      {word58 + " tail", word58, true, "tail"},
      // blank at index 59 is too late: the line breaks at the earlier blank
      {"a " + std::string(57, 'y') + " z", "a", true, std::string(57, 'y') + " z"},
      // no blank at all: cut after 59 characters, nothing lost
      {std::string(61, 'w'), std::string(59, 'w'), true, "ww"},
      // '&' ends the line unjustified and drops itself
      {"one&two", "one", false, "two"},
  };
  for (const auto& c : cases) {
    auto pages = LayOutPages(c.body, kMemo);
    ASSERT_EQ(pages.size(), 1u) << c.body;
    ASSERT_EQ(pages[0].size(), 2u) << c.body;
    EXPECT_EQ(pages[0][0].text, c.first);
    EXPECT_EQ(pages[0][0].justified, c.justified);
    EXPECT_EQ(pages[0][1].text, c.second);
    EXPECT_FALSE(pages[0][1].justified);  // the end of the body
  }
}

TEST(PageLayout, RowsAndPages) {
  struct Case {
    std::string body;
    size_t pages;
    int lastRow;  // row of the last line on the last page
  } cases[] = {
      {"", 1, 9},
      {FullLines(13) + "zzzzzz", 1, 22},  // 14 lines fill rows 9 to 22
      {FullLines(14) + "zzzzzz", 2, 8},   // the 15th starts page 2 at row 8
      {FullLines(13) + "p&q", 2, 8},      // paragraph on row 21: its gap would reach the frame
      {FullLines(12) + "p&q", 1, 22},     // paragraph on row 20, next line on row 22
      {FullLines(14) + "&", 1, 22},       // a closing '&' opens no empty page
      {"a&&b", 1, 13},                    // two paragraph ends, two gaps
      // A paragraph that would run past the page starts the next one whole...
      {"a&" + FullLines(13) + "z", 2, 20},
      // ...unless no page could hold it: then it fills the page and goes on.
      {"a&" + FullLines(16) + "z", 2, 11},
  };
  for (const auto& c : cases) {
    auto pages = LayOutPages(c.body, kMemo);
    ASSERT_EQ(pages.size(), c.pages) << c.body;
    EXPECT_EQ(pages.back().back().row, c.lastRow) << c.body;
  }
  auto pages = LayOutPages(std::string("abc") + '\0' + "hidden", kMemo);
  ASSERT_EQ(pages[0].size(), 1u);
  EXPECT_EQ(pages[0][0].text, "abc");  // a NUL ends the body
}

TEST(PageLayout, SequelMarkWhereTheTextLeavesTheLastRow) {
  // Page 1 ends with "a" on row 9, the whole paragraph moving to page 2.
  auto moved = LayOutPages("a&" + FullLines(13) + "z", kMemo);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].back().text, "a");
  EXPECT_EQ(SequelRow(moved[0], kMemo), 22);
  // A page whose text reaches the last row has no room for the mark.
  auto full = LayOutPages(FullLines(14) + "zzzzzz", kMemo);
  ASSERT_EQ(full.size(), 2u);
  EXPECT_EQ(SequelRow(full[0], kMemo), 0);
}
