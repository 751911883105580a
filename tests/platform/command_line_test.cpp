/*
 * Checks how strictly numbers are read from a command line and how an option reader words its
 * refusals. The number tests hand texts and a range straight to cli::ParseWhole and
 * cli::ParseDecimal. The reader is driven through Read, which steps through the words, stops at
 * the first refusal and returns its message, or an empty string when everything was accepted. The
 * last table compares that message in English, Russian or both, together with the number left
 * behind.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, WholeNumbers) {
  struct Case {
    const char* text;
    // Both ends belong to the range: with 0 to 100, "100" is accepted and "101" refused.
    long long low, high;
    bool ok;
    long long value;
  } cases[] = {
      {"12", 0, 100, true, 12},
      {" 12", 0, 100, true, 12},  // blanks around a number, as atoi and the shell leave them
      {"12\t ", 0, 100, true, 12},
      {"+3", 0, 100, true, 3},
      {"-0", 0, 100, true, 0},
      {"-5", -10, 10, true, -5},
      {"007", 0, 100, true, 7},
      {"100", 0, 100, true, 100},
      {"9223372036854775807", 0, 9223372036854775807LL, true, 9223372036854775807LL},
      {"101", 0, 100, false, 0},
      {"-1", 0, 100, false, 0},
      {"1x", 0, 100, false, 0},
      {"2y", 0, 100, false, 0},
      {"1 2", 0, 100, false, 0},
      {"", 0, 100, false, 0},
      {"  ", 0, 100, false, 0},
      {"+", 0, 100, false, 0},
      {"--1", -10, 10, false, 0},
      {"0x10", 0, 100, false, 0},
      {"1e2", 0, 1000, false, 0},
      {"1.0", 0, 100, false, 0},
      {"99999999999999999999", 0, 9223372036854775807LL, false, 0},  // beyond 64 bits
  };
  for (const auto& c : cases) {
    // Lies outside every range in the table, so finding it unchanged shows that a refused text
    // wrote nothing.
    long long n = -999;
    EXPECT_EQ(cli::ParseWhole(c.text, c.low, c.high, n), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(n, c.ok ? c.value : -999) << '"' << c.text << '"';  // untouched when refused
  }
}

TEST(CommandLine, DecimalNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"5", true, 5},     {"0.25", true, 0.25}, {" .5 ", true, 0.5}, {"2.", true, 2},
      {"60", true, 60},   {"60.5", false, 0},   {".", false, 0},     {"1e1", false, 0},
      {"inf", false, 0},  {"nan", false, 0},    {"1.2.3", false, 0}, {"-1", false, 0},
      {"0x1p3", false, 0}, {"", false, 0},
  };
  for (const auto& c : cases) {
    double x = -1;
    // The range is 0 to 60 for every case, which is why "60" passes and "60.5" does not.
    EXPECT_EQ(cli::ParseDecimal(c.text, 0, 60, x), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_DOUBLE_EQ(x, c.value) << c.text;
    }
  }
}

// Runs the reader over a command line the way the tools do: --n takes a whole
// number from 1 to 9, --name a text, --flag nothing.
std::string Read(std::vector<std::string> words, cli::Language language, int& n) {
  // Takes the place of the program name. The words are a by-value copy, so their data() pointers
  // are writable and outlive the reader.
  std::vector<char*> argv{const_cast<char*>("tool")};
  for (auto& w : words) argv.push_back(w.data());
  cli::Reader args(static_cast<int>(argv.size()), argv.data(), language);
  std::string name;
  while (args.Next()) {
    // Only the branch that matches runs, and the value calls consume the following word. Unknown
    // is reached when no option fits and has to return false, so that its message is returned
    // below.
    bool ok = args.Is("--n") ? args.Whole(n, 1, 9)
              : args.Is("--name") ? args.Value(name)
              : args.Is("--flag") || args.Unknown();
    if (!ok) return args.Error();
  }
  return "";
}

TEST(CommandLine, ReaderNamesTheOptionItRefuses) {
  using L = cli::Language;
  struct Case {
    std::vector<std::string> words;
    L language;
    std::string error;
    int n;
  } cases[] = {
      {{"--n", "3", "--flag", "--name", "x"}, L::English, "", 3},
      {{"--n", " 4 "}, L::English, "", 4},
      {{"--n", "3x"}, L::English, "--n takes a whole number from 1 to 9, not \"3x\"", 0},
      {{"--n", "10"}, L::English, "--n takes a whole number from 1 to 9, not \"10\"", 0},
      {{"--n", "x"}, L::Russian, "--n: нужно целое число от 1 до 9, а не \"x\"", 0},
      {{"--n", "0"}, L::Both,
       "--n: нужно целое число от 1 до 9, а не \"0\" / --n takes a whole number from 1 to 9, "
       "not \"0\"",
       0},
      {{"--flag", "--n"}, L::English, "--n needs a value", 0},
      {{"--name"}, L::Russian, "после --name нужен аргумент", 0},
      {{"--bogus"}, L::English, "unknown option --bogus", 0},
      {{"--bogus"}, L::Russian, "неизвестный ключ --bogus", 0},
      {{"--bogus"}, L::Both, "неизвестный ключ / unknown option --bogus", 0},
      // a value that looks like an option is still the value
      {{"--name", "--n", "--n", "2"}, L::English, "", 2},
  };
  for (const auto& c : cases) {
    // Zero is outside 1 to 9, so a zero afterwards means that no number was stored.
    int n = 0;
    EXPECT_EQ(Read(c.words, c.language, n), c.error) << c.words[0];
    EXPECT_EQ(n, c.n) << c.words[0];
  }
}

}  // namespace
