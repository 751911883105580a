#include "platform/cp866.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp866, EveryByteShowsADistinctCharacterAndMapsBack) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shows as a space, like byte 32, and so could be neither distinct
  // nor mapped back.
  for (int b = 1; b < 256; ++b) {
    char32_t cp = cp866::ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " repeats a character";
    uint8_t back = 0;
    // Stops the test on failure, since the byte compared next would have no meaning.
    ASSERT_TRUE(cp866::FromUnicode(cp, back)) << "byte " << b;
    // Control bytes come back as themselves through ASCII, their glyphs through the table.
    EXPECT_EQ(back, b);
  }
  EXPECT_EQ(cp866::ToUnicode(0), U' ');
}

TEST(Cp866, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  } cases[] = {{0x80, U'А'}, {0x9F, U'Я'}, {0xA0, U'а'}, {0xAF, U'п'}, {0xE0, U'р'},
               {0xEF, U'я'}, {0xF0, U'Ё'}, {0xF1, U'ё'}, {0xB0, U'░'}, {0xB2, U'▓'},
               {0xDB, U'█'}, {0xC9, U'╔'}, {0xDA, U'┌'}, {0xC5, U'┼'}, {0x10, U'►'},
               {0x11, U'◄'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'},
               {0x7F, U'⌂'}, {0xFC, U'№'}, {0xFF, U'\u00A0'}};
  for (const auto& c : cases) EXPECT_EQ(cp866::ToUnicode(c.byte), c.cp) << int(c.byte);
}

TEST(Cp866, Utf8RoundTrip) {
  std::string rus = "Переход к след.месяцу: ЁЖ ёж №1";
  std::string cp = cp866::FromUtf8(rus);
  EXPECT_EQ(cp.size(), 31u);  // one byte per character
  EXPECT_EQ(cp866::ToUtf8(cp), rus);
  EXPECT_EQ(CP("\nRFILE"), "\nRFILE");  // line feeds stay
  // A character outside CP866 becomes one question mark, not one for each of its three UTF-8
  // bytes.
  EXPECT_EQ(cp866::FromUtf8("日"), "?");
  EXPECT_EQ(cp866::FromUtf8(std::string("\xD0", 1)), "?");  // cut sequence
}

// Text that is not UTF-8 becomes one '?' per refused part, and the good text
// around it survives (the environment reader counts the '?' to find faults).
TEST(Cp866, RefusedUtf8BecomesOneQuestionMarkPerPart) {
  struct Case {
    std::string utf8, cp866;
  } cases[] = {
      {"\xC0\xC1", "??"},                          // overlong leads, not 'A'
      {"\xC1\x81", "??"},                          // the overlong 'A' stays refused
      {"\xE0\x80\x80Б", "???\x81"},               // overlong three-byte form
      {"\xED\xA0\x80", "???"},                      // a surrogate
      {"\xF4\x90\x80\x80", "????"},                  // above U+10FFFF
      {"Ж\xE2\x84Ж", "\x86?\x86"},                 // a cut sequence in the middle
      {"\xD0" "A", "?A"},                            // the byte after a bad start is kept
      {"ok\xE2\x84", "ok?"},                          // cut at the end
  };
  for (const auto& c : cases) EXPECT_EQ(cp866::FromUtf8(c.utf8), c.cp866) << c.utf8;
}
