#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include "platform/cp866.h"

using platform::Key;

namespace {
std::vector<Key> Decode(const std::string& bytes, bool final = true) {
  std::vector<Key> out;
  platform::DecodeKeys(bytes, final, out);
  return out;
}
}  // namespace

TEST(KeyDecoder, SingleKeys) {
  struct Case {
    std::string bytes;
    uint8_t scan, ch;
  } cases[] = {
      {"\x1b[A", 72, 0},   {"\x1b[B", 80, 0},   {"\x1b[C", 77, 0},   {"\x1b[D", 75, 0},
      {"\x1bOA", 72, 0},   {"\x1b[H", 71, 0},   {"\x1b[F", 79, 0},   {"\x1b[1~", 71, 0},
      {"\x1b[4~", 79, 0},  {"\x1b[7~", 71, 0},  {"\x1b[8~", 79, 0},  {"\x1bOH", 71, 0},
      {"\x1b[1;5A", 72, 0}, {"\x1b[3~", 83, 127}, {"\r", 28, 13},    {"\n", 28, 13},
      {"\x7f", 14, 8},     {"\b", 14, 8},       {"\t", 15, 9},       {"\x1b", 1, 27},
      {"!", 2, 33},        {"1", 2, '1'},       {"0", 11, '0'},      {"a", 30, 'a'},
      {"Q", 16, 'Q'},      {" ", 57, ' '},      {"\x1bOP", 59, 0},
  };
  for (const auto& c : cases) {
    auto keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.bytes;
    EXPECT_EQ(keys[0].scan, c.scan) << c.bytes;
    EXPECT_EQ(keys[0].ch, c.ch) << c.bytes;
  }
}

TEST(KeyDecoder, CyrillicBecomesCp866) {
  auto keys = Decode("Жж");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].ch, static_cast<uint8_t>(CP("Ж")[0]));
  EXPECT_EQ(keys[1].ch, static_cast<uint8_t>(CP("ж")[0]));
  EXPECT_TRUE(Decode("日").empty());  // no CP866 form: no key
}

TEST(KeyDecoder, IncompleteSequencesWaitUnlessFinal) {
  std::vector<Key> out;
  EXPECT_EQ(platform::DecodeKeys("a\x1b", false, out), 1u);  // the Esc may start a sequence
  EXPECT_EQ(out.size(), 1u);
  out.clear();
  EXPECT_EQ(platform::DecodeKeys("\x1b[", false, out), 0u);
  EXPECT_EQ(platform::DecodeKeys("\xD0", false, out), 0u);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Decode("\xD0").size(), 0u);  // given up at the time-out
  auto esc = Decode("\x1bx");             // Esc, then the letter
  ASSERT_EQ(esc.size(), 2u);
  EXPECT_EQ(esc[0].scan, 1);
  EXPECT_EQ(esc[1].ch, 'x');
}

// The terminal's reads as they may arrive: a key's bytes split across reads
// still make the one key, and only a lone ESC is decided after the short wait.
TEST(KeyInput, ReadsSplitAnywhereGiveWholeKeys) {
  struct Case {
    std::vector<std::string> reads;  // "" stands for a wait that ran out
    std::vector<uint8_t> scans;
  } cases[] = {
      {{"\x1b", "[A"}, {72}},
      {{"\x1b[", "B"}, {80}},
      {{"\x1b[1", ";5", "C"}, {77}},
      {{"\x1bO", "P"}, {59}},
      {{"\x1b[3", "~"}, {83}},
      {{"\xD0", "\x96"}, {0}},            // Ж in two reads
      {{"\x1b", ""}, {1}},                // Esc alone
      {{"\x1b", "", "[A"}, {1, 26, 30}},  // Esc, then '[' and 'A' typed later
      {{"\x1b\x1b", ""}, {1, 1}},         // Esc twice
      {{"\x1b[A\x1b", ""}, {72, 1}},      // Up and then Esc in one read
      {{"\x1b[", ""}, {1}},               // a broken sequence keeps its Esc
      {{"\r\x1b", "[D\r"}, {28, 75, 28}},
  };
  for (const auto& c : cases) {
    platform::KeyInput input;
    for (const std::string& read : c.reads) {
      if (read.empty())
        input.Expire();
      else
        input.Feed(read);
    }
    EXPECT_EQ(input.PendingWaitMs(), -1);
    std::vector<uint8_t> scans;
    for (Key k; input.Next(k);) scans.push_back(k.scan);
    EXPECT_EQ(scans, c.scans) << ::testing::PrintToString(c.reads);
  }
}

TEST(KeyInput, OnlyALoneEscWaitsBriefly) {
  struct Case {
    std::string read;
    int wait;
  } cases[] = {
      {"\x1b", platform::KeyInput::kLoneEscWaitMs},
      {"a\x1b", platform::KeyInput::kLoneEscWaitMs},
      {"\x1b[", platform::KeyInput::kSequenceWaitMs},
      {"\x1b[1;", platform::KeyInput::kSequenceWaitMs},
      {"\xD0", platform::KeyInput::kSequenceWaitMs},
      {"\x1b[A", -1},
      {"x", -1},
  };
  for (const auto& c : cases) {
    platform::KeyInput input;
    input.Feed(c.read);
    EXPECT_EQ(input.PendingWaitMs(), c.wait) << ::testing::PrintToString(c.read);
  }
}
