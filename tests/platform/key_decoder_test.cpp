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
      {"\x1b[1;5A", 141, 0}, {"\x1b[3~", 83, 127}, {"\r", 28, 13},    {"\n", 28, 13},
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

// What each terminal sends for the keys, with the PC key it must become
// (scan codes of the PC keyboard: F1 59, Shift+F1 84, Ctrl+F1 94, Alt+F1 104,
// F11 133, Ctrl+Up 141, Ctrl+Left 115, Alt+Home 151 ...).
TEST(KeyDecoder, EachTerminalsKeys) {
  struct Case {
    const char* terminal;
    std::string bytes;
    uint8_t scan, ch;
  } cases[] = {
      // xterm and its kin (gnome-terminal, konsole, kitty, alacritty, foot), normal and application mode
      {"xterm", "\x1b[A", 72, 0},       {"xterm", "\x1bOB", 80, 0},       {"xterm", "\x1b[H", 71, 0},
      {"xterm", "\x1bOF", 79, 0},       {"xterm", "\x1bOP", 59, 0},       {"xterm", "\x1bOS", 62, 0},
      {"xterm", "\x1b[15~", 63, 0},     {"xterm", "\x1b[21~", 68, 0},     {"xterm", "\x1b[24~", 134, 0},
      {"xterm", "\x1b[5~", 73, 0},      {"xterm", "\x1b[6~", 81, 0},      {"xterm", "\x1b[2~", 82, 0},
      {"xterm", "\x1b[1;2A", 72, 0},    {"xterm", "\x1b[1;5A", 141, 0},   {"xterm", "\x1b[1;3B", 160, 0},
      {"xterm", "\x1b[1;5D", 115, 0},   {"xterm", "\x1b[1;5C", 116, 0},   {"xterm", "\x1b[1;5H", 119, 0},
      {"xterm", "\x1b[1;3F", 159, 0},   {"xterm", "\x1b[1;2P", 84, 0},    {"xterm", "\x1b[1;5Q", 95, 0},
      {"xterm", "\x1b[1;3S", 107, 0},   {"xterm", "\x1b[15;2~", 88, 0},   {"xterm", "\x1b[3;5~", 147, 0},
      {"xterm", "\x1b[5;3~", 153, 0},   {"xterm", "\x1b[23;5~", 137, 0},  {"xterm", "\x1b[1;9A", 152, 0},
      {"xterm", "\x1bOM", 28, 13},      {"xterm", "\x1bOq", 2, '1'},      {"xterm", "\x1bO5P", 94, 0},
      // the Linux console (TERM=linux)
      {"linux", "\x1b[[A", 59, 0},      {"linux", "\x1b[[B", 60, 0},      {"linux", "\x1b[[E", 63, 0},
      {"linux", "\x1b[17~", 64, 0},     {"linux", "\x1b[1~", 71, 0},      {"linux", "\x1b[4~", 79, 0},
      {"linux", "\x1b[A", 72, 0},       {"linux", "\x1b[D", 75, 0},       {"linux", "\x1b[3~", 83, 127},
      // screen (TERM=screen) and tmux (TERM=screen or tmux), cursor keys in either mode
      {"screen", "\x1bOA", 72, 0},      {"screen", "\x1b[1~", 71, 0},     {"screen", "\x1b[4~", 79, 0},
      {"screen", "\x1bOP", 59, 0},      {"screen", "\x1b[11~", 59, 0},    {"screen", "\x1b[19~", 66, 0},
      {"tmux", "\x1bOD", 75, 0},        {"tmux", "\x1b[1;5B", 145, 0},    {"tmux", "\x1b[1;2C", 77, 0},
      {"tmux", "\x1b[1;5P", 94, 0},     {"tmux", "\x1b[20~", 67, 0},
      // rxvt and urxvt
      {"rxvt", "\x1b[11~", 59, 0},      {"rxvt", "\x1b[14~", 62, 0},      {"rxvt", "\x1b[7~", 71, 0},
      {"rxvt", "\x1b[8~", 79, 0},       {"rxvt", "\x1b[a", 72, 0},        {"rxvt", "\x1bOd", 115, 0},
      {"rxvt", "\x1bOc", 116, 0},       {"rxvt", "\x1b[7^", 119, 0},      {"rxvt", "\x1b[8$", 79, 0},
      {"rxvt", "\x1b[11^", 94, 0},      {"rxvt", "\x1b[3@", 147, 0},
  };
  for (const auto& c : cases) {
    auto keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << c.terminal << " " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].scan, c.scan) << c.terminal << " " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].ch, c.ch) << c.terminal << " " << ::testing::PrintToString(c.bytes);
  }
}

// A sequence of no key the game knows is no key at all, and what follows it
// is read as it came.
TEST(KeyDecoder, UnknownSequencesGiveNoKey) {
  for (const std::string bytes : {"\x1b[M", "\x1b[99~", "\x1b[[Z", "\x1b[?1;2c", "\x1b[E", "\x1b[27;5;13~"}) {
    auto keys = Decode(bytes + "a");
    ASSERT_EQ(keys.size(), 1u) << ::testing::PrintToString(bytes);
    EXPECT_EQ(keys[0].ch, 'a') << ::testing::PrintToString(bytes);
  }
}

// A terminal's own sequences from its terminfo entry come first, and one that
// is still being typed waits for its rest.
TEST(KeyDecoder, ExtraTableOfATerminal) {
  const platform::KeyTable table = {{"\x1b[Z", Key{15, 0}}, {"\x1bOw", Key{59, 0}}, {"\x1b[25~x", Key{60, 0}}};
  std::vector<Key> out;
  EXPECT_EQ(platform::DecodeKeys("\x1b[Z", true, out, table), 3u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].scan, 15);
  out.clear();
  EXPECT_EQ(platform::DecodeKeys("\x1bOw\x1b[A", true, out, table), 6u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].scan, 59);  // not the keypad's 7
  EXPECT_EQ(out[1].scan, 72);
  out.clear();
  EXPECT_EQ(platform::DecodeKeys("\x1b[25~", false, out, table), 0u);  // "x" may follow
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(platform::DecodeKeys("\x1b[25~", true, out, table), 5u);  // it did not: no key
  EXPECT_TRUE(out.empty());
}

TEST(KeyDecoder, CyrillicBecomesCp866) {
  auto keys = Decode("Жж");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].ch, static_cast<uint8_t>(CP("Ж")[0]));
  EXPECT_EQ(keys[1].ch, static_cast<uint8_t>(CP("ж")[0]));
  EXPECT_TRUE(Decode("日").empty());  // no CP866 form: no key
}

// Bytes that are not UTF-8 give no key and are not waited for: what follows
// them is read at once.
TEST(KeyDecoder, BrokenUtf8GivesNoKey) {
  struct Case {
    std::string bytes;
    std::string chars;  // the keys' characters, in code page 866
  } cases[] = {
      {"\xE0\x90\x96", ""},  // an overlong Ж
      {"\xE0x", "x"},        // a lead byte cut off by a letter
  };
  for (const auto& c : cases) {
    std::vector<Key> out;
    EXPECT_EQ(platform::DecodeKeys(c.bytes, false, out), c.bytes.size()) << ::testing::PrintToString(c.bytes);
    std::string chars;
    for (const Key& k : out) chars += static_cast<char>(k.ch);
    EXPECT_EQ(chars, c.chars) << ::testing::PrintToString(c.bytes);
  }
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
      {{"\x1b[1", ";5", "C"}, {116}},
      {{"\x1b[", "[", "A"}, {59}},       // the Linux console's F1 in pieces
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
