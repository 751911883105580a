// The readable source, its compilation into both layouts and back, and the
// checks an instructor relies on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/env_source.h"
#include "platform/cp866.h"

namespace {

using envfile::Source;

// Also used for compiled files, whose bytes must not be changed by text mode.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kBundled[] = {"NORMAL", "KRIZIS", "ROST"};

// A parse error is reported with its first message, but the source is returned all the same,
// because ASSERT cannot be used in a function with a result.
Source Bundled(const std::string& name) {
  Source source;
  std::vector<std::string> errors;
  EXPECT_TRUE(envfile::ParseSource(
      ReadFile(std::string(VELMORA_SOURCE_DIR) + "/content/env/" + name + ".txt"), source, errors))
      << (errors.empty() ? "" : errors[0]);
  return source;
}

// Parses from memory, without a file or a game record, so broken bytes can be examined without
// ending the program.
envfile::Parsed ParseBytes(const std::string& bytes, bool normal) {
  std::istringstream in(bytes);
  return envfile::Parse(in, normal);
}

std::string Compile(const Source& source, bool normal, bool scramble) {
  std::string bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(envfile::CompileSource(source, normal, scramble, bytes, errors))
      << (errors.empty() ? "" : errors[0]);
  return bytes;
}

// The numbers of the values the check complains about (0: the file as a whole).
std::vector<int> Complaints(const std::string& bytes, bool normal) {
  std::vector<int> numbers;
  // The numbers stay in the order of the check, so the first one is the first complaint.
  for (const envfile::Problem& p : envfile::Check(ParseBytes(bytes, normal)))
    numbers.push_back(p.number);
  return numbers;
}

// Goes from source to bytes, back to readable text and to bytes again, for three courses in two
// layouts, each scrambled and plain: twelve rounds.
TEST(EnvSource, RoundTripsThroughEveryLayout) {
  for (const char* name : kBundled) {
    const Source source = Bundled(name);
    for (bool normal : {true, false}) {
      for (bool scramble : {true, false}) {
        SCOPED_TRACE(std::string(name) + (normal ? " normal" : " line") +
                     (scramble ? " scrambled" : " plain"));
        std::string bytes = Compile(source, normal, scramble);
        envfile::Parsed parsed = ParseBytes(bytes, normal);
        ASSERT_EQ(parsed.failure, envfile::Parsed::Failure::None);
        EXPECT_FALSE(parsed.trailing);
        // The added comment line must be skipped when the text is parsed again, or the second
        // compilation would differ.
        std::string text = envfile::FormatSource(envfile::Decompile(parsed), {"comment"});
        Source again;
        std::vector<std::string> errors;
        ASSERT_TRUE(envfile::ParseSource(text, again, errors)) << errors[0];
        // Comparing whole files also catches differences in spacing or order that a comparison of
        // values would miss.
        EXPECT_EQ(Compile(again, normal, scramble), bytes);
        for (int n = 1; n <= envfile::kValueCount; ++n) {
          EXPECT_EQ(again.entries[n - 1].value, source.entries[n - 1].value) << n;
          // Notes and header are compared only for the normal layout; the one-line layout carries
          // the values alone.
          if (normal) {
            EXPECT_EQ(again.entries[n - 1].notes, source.entries[n - 1].notes) << n;
          }
        }
        if (normal) {
          EXPECT_EQ(again.header, source.header);
        }
      }
    }
  }
}

TEST(EnvSource, ScrambledLinesAllBeginWithTheTopBitSet) {
  std::string bytes = Compile(Bundled("ROST"), false, true);
  std::istringstream in(bytes);
  // Lines are split by the loader's own reader, so the test sees the same lines as the game.
  envfile::LineReader reader(in);
  std::string line;
  while (reader.ReadLine(line)) EXPECT_TRUE(envfile::IsScrambled(line));
}

TEST(EnvSource, BadSourcesAreRefusedWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // part of the first complaint
  };
  std::string full;
  for (int n = 1; n <= envfile::kValueCount; ++n)
    full += std::to_string(n) + " | | " +
            (envfile::Entry(n).conv == envfile::Conv::Text ? "x" : "1") + "\n";
  const Case cases[] = {
      {"missing value", full.substr(0, full.rfind("131 |")), "нет значения 131"},
      {"twice", full + "5 | | 2\n", "строка 132: значение 5 уже было"},
      {"out of range", "0 | | 1\n" + full, "строка 1: номер значения"},
      {"no bars", "5 2\n" + full, "строка 1: ожидается"},
      {"note first", "> note\n" + full, "строка 1: пояснение"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Source source;
    std::vector<std::string> errors;
    EXPECT_FALSE(envfile::ParseSource(c.text, source, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
  Source source;
  std::vector<std::string> errors;
  ASSERT_TRUE(envfile::ParseSource(full, source, errors));
  source.entries[0].value = "·";  // turns into a carriage return when scrambled
  std::string bytes;
  // The same value is refused when scrambled and accepted when plain, so the limit comes from
  // scrambling and not from the character itself.
  EXPECT_FALSE(envfile::CompileSource(source, false, true, bytes, errors));
  // The assignment empties the list as it is passed, so the second call starts without the earlier
  // errors.
  EXPECT_TRUE(envfile::CompileSource(source, false, false, bytes, errors = {}));
}

TEST(EnvCheck, BundledEnvironmentsPass) {
  for (const char* name : kBundled) {
    SCOPED_TRACE(name);
    // These are the compiled files in the data directory, not sources compiled by the test.
    std::string path = std::string(VELMORA_DATA_DIR) + "/" + name + ".ENV";
    std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    // The name decides which layout is expected, as NORMAL has its own.
    envfile::Parsed parsed = ParseBytes(bytes, envfile::IsNormalName(path));
    // Each problem becomes a failure of its own, so one run shows them all.
    for (const envfile::Problem& p : envfile::Check(parsed)) ADD_FAILURE() << p.message;
    EXPECT_EQ(parsed.normal, std::string(name) == "NORMAL");
  }
}

TEST(EnvCheck, NamesEachProblemByItsValue) {
  struct Case {
    int number;
    const char* text;
    int expected;
  };
  // Each row spoils one value of a good course, and the complaint must carry the number of that
  // value. Value 38, for instance, is refused both as "abc" and as the fraction "49.5".
  const Case cases[] = {
      {1, "", 1},        {6, "73", 6},           {5, "40", 5},        {38, "abc", 38},
      {38, "49.5", 38},  {21, "-1", 21},         {76, "0", 76},       {77, "7", 77},
      {81, "10", 81},    {47, "0", 47},          {52, "0", 52},       {53, "0.5", 53},
      {54, "3", 54},     {40, "120", 40},        {42, "0", 42},       {65, "0", 65},
      {129, "100", 129}, {129, "90000000", 129}, {61, "5000000", 61}, {29, "1", 29},
      {36, "120", 36},   {50, "45", 50},         {71, "0", 71},       {105, "0", 105},
      {82, "0", 82},     {39, "-20", 39},        {37, "-1", 37},
  };
  const Source source = Bundled("NORMAL");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " = " + c.text);
    // A new copy for each row, so that faults do not add up.
    Source broken = source;
    broken.entries[c.number - 1].value = c.text;
    std::string bytes;
    std::vector<std::string> errors;
    // The result is ignored: the compiler may object to the value as well, but the bytes it leaves
    // are what the check is tried on.
    envfile::CompileSource(broken, false, true, bytes, errors);
    std::vector<int> numbers = Complaints(bytes, false);
    // The whole list is compared, so a second complaint caused by the same value fails the test
    // too.
    EXPECT_EQ(numbers, std::vector<int>{c.expected});
  }
}

TEST(EnvCheck, FindsBrokenStructure) {
  // Unscrambled, so that single lines can be replaced by readable ones.
  const std::string plain = Compile(Bundled("NORMAL"), false, false);
  // Replaces the line of value n in the one-line layout.
  auto withLine = [&](int n, const std::string& line) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) start = plain.find('\n', start) + 1;
    std::string bytes = plain;
    bytes.replace(start, plain.find('\n', start) - start, line);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    bool normal;
    int expected;
  };
  // Number 0 means a fault of the file as a whole. The Cyrillic line fails because its first byte
  // has the top bit set, the mark of a scrambled line. In the overlong line the number is followed
  // only by 40 blanks, so it is the length that is refused.
  const Case cases[] = {
      {"truncated", plain.substr(0, plain.size() / 2), false, 0},
      {"empty NORMAL", "", true, 0},
      {"plain line starting with a Cyrillic letter", withLine(8, CP("Статор")), false, 8},
      {"value line too long", withLine(57, "= 36000" + std::string(40, ' ')), false, 57},
      {"extra lines", plain + "= 1\n", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> numbers = Complaints(c.bytes, c.normal);
    // The first element is read next, so an empty list has to stop the test here.
    ASSERT_FALSE(numbers.empty());
    // Only the first complaint is fixed, since a broken structure may bring others after it.
    EXPECT_EQ(numbers[0], c.expected);
  }
}

}  // namespace
