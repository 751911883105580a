// Scrambling, number conversions, line reading and the typed reader.
#include "data/env_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "data/sfin.h"
#include "tests/support/screen_fixture.h"

using namespace envfile;

TEST(EnvScramble, NoCharacterOfAnEnvironmentTurnsIntoALineBreakNulOr255) {
  // The mask must flip the top bit: plain ASCII then gets it set when scrambled, and that is how a
  // scrambled line is told from a plain one.
  EXPECT_NE(kScrambleMask & 0x80, 0);
  std::string used;
  for (int c = 0x20; c < 0x7F; ++c) used += static_cast<char>(c);
  for (int c = 0x80; c < 0xB0; ++c) used += static_cast<char>(c);  // А..п
  for (int c = 0xE0; c < 0xF2; ++c) used += static_cast<char>(c);  // р..я, Ё, ё
  used += '\xFC';                                                  // №
  EXPECT_EQ(UnscramblableAt(used), std::string::npos);
  std::string scrambled = Xor(used);
  EXPECT_TRUE(IsScrambled(scrambled));
  EXPECT_EQ(Unscramble(scrambled), used);
  EXPECT_EQ(Unscramble(used), used);  // plain lines are taken as they are
  // A first character that already has the top bit would lose it, and the scrambled line would
  // pass for a plain one. The fault is therefore reported at position 0.
  EXPECT_EQ(UnscramblableAt("\x80 starts with a Cyrillic letter"), 0u);
}

TEST(EnvNumbers, ConvertLikeTheTypedReader) {
  struct Case {
    const char* text;
    double real;
    int16_t int16;
  };
  // The two readers differ on the same text: the integer one stops at the first character that is
  // not a digit, so "1e3" gives 1 and not 1000. It also wraps to 16 bits: 40000 - 65536 = -25536.
  // Text without a leading number gives 0.
  const Case cases[] = {
      {"12.5", 12.5, 12},
      {"  -3", -3, -3},
      {"+4.5e-1", 0.45, 4},
      {"1e3", 1000, 1},
      {"7x", 7, 7},
      {"abc", 0, 0},
      {"", 0, 0},
      {"- 5", 0, 0},
      {".5", 0.5, 0},
      {"40000", 40000, -25536},
      {"1e999", INFINITY, 1},
      {"2e", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.real);
    EXPECT_EQ(TextToInt16(c.text), c.int16);
  }
  EXPECT_EQ(TextToInt32("40000"), 40000);
  EXPECT_DOUBLE_EQ(Converted(Conv::Div100, "12.5"), 0.125);
  EXPECT_DOUBLE_EQ(Converted(Conv::Div100Plus1, "15"), 1.15);
  EXPECT_DOUBLE_EQ(Converted(Conv::Times10, "4"), 40);
  // With false, a fraction and outer blanks are allowed; with true, a fraction is refused. A blank
  // between digits is refused even with false.
  EXPECT_TRUE(IsWholeNumberText(" 12.5 ", false));
  EXPECT_FALSE(IsWholeNumberText("12.5", true));
  EXPECT_FALSE(IsWholeNumberText("12 5", false));
}

TEST(EnvLines, TextModeDropsCarriageReturnsAndByte255EndsTheFile) {
  // The 255 byte has a literal of its own: written together with "after", the "af" would be read
  // as further hex digits.
  std::istringstream in(std::string("one\r\ntwo\rx\n\nlast") + "\xFF" + "after\n");
  LineReader reader(in);
  std::string line;
  std::vector<std::string> lines;
  while (reader.ReadLine(line)) lines.push_back(line);
  // Only a carriage return right before a line break is dropped, so the one inside "two\rx" stays.
  // The empty line counts, and "last" is returned although no line break ends it.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\rx", "", "last"}));
}

TEST(EnvTable, ValuesGoToTheirElementsInOrder) {
  ASSERT_EQ(ValueTable().size(), static_cast<size_t>(kValueCount));
  for (int n = 1; n <= kValueCount; ++n) EXPECT_EQ(Entry(n).number, n);
  // Checks that the two lookups undo each other. Values are numbered from 1, so 0 for element 35
  // means that no value fills it.
  for (int k = 0; k < 62; ++k) {
    int n = ValueOfEnvParam(k);
    if (k == 35) {
      EXPECT_EQ(n, 0);
    } else {
      EXPECT_EQ(EnvParamOf(n), k);
    }
  }
  EXPECT_EQ(EnvParamOf(109), -1);  // the supplier search flag has a field of its own
}

class SfinTest : public ScreenTest {
 protected:
  testkit::TempDir dir;
};

TEST_F(SfinTest, ReadsEachType) {
  dir.Write("t.txt", std::string(" 42abc\n-7\n2.5e1\n0.25\nlonger line\r\nx\xFF"));
  SFStream s;
  ASSERT_EQ(SFOPEN(s, "t.txt", "r"), 0);
  int16_t i = 0;
  int32_t l = 0;
  float f = 0;
  double d = 0;
  char text[7];
  char c = 0;
  // The leading blank is skipped and "abc" is dropped with the rest of the line, so the next read
  // starts at -7.
  EXPECT_EQ(SFIN(s, "i", &i), 0);
  EXPECT_EQ(SFIN(s, "l", &l), 0);
  EXPECT_EQ(SFIN(s, "f", &f), 0);
  EXPECT_EQ(SFIN(s, "d", &d), 0);
  // The size includes the closing NUL: seven bytes hold the six letters of "longer".
  EXPECT_EQ(SFIN(s, "s", text, sizeof text), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(l, -7);
  EXPECT_FLOAT_EQ(f, 25.0f);
  EXPECT_DOUBLE_EQ(d, 0.25);
  EXPECT_STREQ(text, "longer");  // cut to the buffer, the rest of the line skipped
  EXPECT_EQ(SFIN(s, "c", &c), 0);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(SFIN(s, "c", &c), 1);  // 255 is the end of the file
  EXPECT_EQ(SFIN(s, "s", text, sizeof text), 1);
  EXPECT_EQ(hl.diagnostics(), "");
}

TEST_F(SfinTest, ReportsABadTypeAndAMissingFile) {
  SFStream s;
  EXPECT_EQ(SFOPEN(s, "missing.txt", "r"), 1);
  EXPECT_EQ(hl.diagnostics(), "\nSFOPEN: can't open file\n");
  // Drops the first message, so that the comparison below sees only the second.
  hl.ClearCounters();
  dir.Write("t.txt", "1\n");
  ASSERT_EQ(SFOPEN(s, "t.txt", "r"), 0);
  double d = 0;
  // An unknown type still returns 0, so the message is the only sign of it.
  EXPECT_EQ(SFIN(s, "x", &d), 0);
  EXPECT_EQ(hl.diagnostics(), "\nSFIN: illegal type\n");
}
