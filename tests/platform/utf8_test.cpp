#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utf8::Status;

// The first sequence of each byte string: what it decodes to, or how much of
// it is refused.
TEST(Utf8, FirstSequence) {
  struct Case {
    std::string bytes;
    Status status;
    char32_t cp;
    size_t length;
  } cases[] = {
      // well-formed, at the edges of each length
      {"A", Status::Ok, U'A', 1},
      {std::string(1, '\0'), Status::Ok, 0, 1},
      {"\x7F", Status::Ok, 0x7F, 1},
      {"\xC2\x80", Status::Ok, 0x80, 2},
      {"\xD0\x96", Status::Ok, U'Ж', 2},
      {"\xDF\xBF", Status::Ok, 0x7FF, 2},
      {"\xE0\xA0\x80", Status::Ok, 0x800, 3},
      {"\xE2\x84\x96", Status::Ok, U'№', 3},
      {"\xED\x9F\xBF", Status::Ok, 0xD7FF, 3},
      {"\xEE\x80\x80", Status::Ok, 0xE000, 3},
      {"\xEF\xBF\xBF", Status::Ok, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", Status::Ok, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", Status::Ok, 0x10FFFF, 4},
      // overlong forms
      {"\xC0\x80", Status::Invalid, 0, 1},
      {"\xC1\xBF", Status::Invalid, 0, 1},
      {"\xE0\x80\x80", Status::Invalid, 0, 1},
      {"\xE0\x9F\xBF", Status::Invalid, 0, 1},
      {"\xF0\x80\x80\x80", Status::Invalid, 0, 1},
      {"\xF0\x8F\xBF\xBF", Status::Invalid, 0, 1},
      // surrogates
      {"\xED\xA0\x80", Status::Invalid, 0, 1},
      {"\xED\xBF\xBF", Status::Invalid, 0, 1},
      // above U+10FFFF, and leads that never start a sequence
      {"\xF4\x90\x80\x80", Status::Invalid, 0, 1},
      {"\xF5\x80\x80\x80", Status::Invalid, 0, 1},
      {"\xFF", Status::Invalid, 0, 1},
      {"\x80", Status::Invalid, 0, 1},
      {"\xBF\x80", Status::Invalid, 0, 1},
      // a continuation byte missing in the middle: the good start is refused whole
      {"\xD0" "A", Status::Invalid, 0, 1},
      {"\xE2\x84" "A", Status::Invalid, 0, 2},
      {"\xF0\x90\x80" "A", Status::Invalid, 0, 3},
      {"\xE2\xC2\x80", Status::Invalid, 0, 1},
      // cut short by the end of the text
      {"\xD0", Status::Truncated, 0, 1},
      {"\xE2\x84", Status::Truncated, 0, 2},
      {"\xF0\x90\x80", Status::Truncated, 0, 3},
      {"\xF4", Status::Truncated, 0, 1},
      // a cut start that could never have been well-formed is refused, not awaited
      {"\xE0\x80", Status::Invalid, 0, 1},
      {"\xED\xA0", Status::Invalid, 0, 1},
  };
  for (const auto& c : cases) {
    std::string hex;
    for (unsigned char b : c.bytes) hex += std::to_string(b) + " ";
    const utf8::Step s = utf8::Next(c.bytes, 0);
    EXPECT_EQ(s.status, c.status) << hex;
    EXPECT_EQ(s.length, c.length) << hex;
    if (c.status == Status::Ok) {
      EXPECT_EQ(s.cp, c.cp) << hex;
    }
    std::u32string all;
    EXPECT_EQ(utf8::Decode(c.bytes, all), c.status == Status::Ok && c.length == c.bytes.size())
        << hex;
  }
}

TEST(Utf8, WholeText) {
  std::u32string out;
  ASSERT_TRUE(utf8::Decode("Ёж №1 \xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, U"Ёж №1 \U0001F600");
  ASSERT_TRUE(utf8::Decode("", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(utf8::Decode("ok\xC0\xAF", out));  // an overlong '/' after good text
  EXPECT_FALSE(utf8::Decode("ok\xD0", out));       // cut at the end
}

}  // namespace
