// The readable source, its compilation into both layouts and back, and the
// checks an instructor relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "data/env_source.h"
#include "data/environment.h"
#include "data/game_record.h"
#include "platform/cp866.h"
#include "tests/support/screen_fixture.h"

namespace {

using envfile::Source;

using testkit::ReadFile;

// Each name stands for two files: the .txt source under content/env that Bundled parses, and the
// .ENV file in the data folder that BundledEnvironmentsPass reads. A name added here needs both.
const char* const kBundled[] = {"NORMAL", "KRIZIS", "ROST"};

// ASSERT cannot be used in a function that returns a value, so after a parse failure the test goes
// on with whatever ParseSource left in source. The empty check keeps errors[0] from being read
// when a failure came without a complaint.
Source Bundled(const std::string& name) {
  Source source;
  std::vector<std::string> errors;
  EXPECT_TRUE(envfile::ParseSource(
      ReadFile(std::string(VELMORA_SOURCE_DIR) + "/content/env/" + name + ".txt"), source, errors))
      << (errors.empty() ? "" : errors[0]);
  return source;
}

// The caller must name the layout the bytes were written in. Whether the lines are scrambled is
// not passed on, so Parse has to see that from the bytes themselves.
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
        // Set when something follows the last value; a file fresh from the compiler must end
        // exactly there.
        EXPECT_FALSE(parsed.trailing);
        // The added comment must vanish when the text is parsed again; if it leaked into the
        // compiled content, the byte comparison below would fail.
        std::string text = envfile::FormatSource(envfile::Decompile(parsed), {"comment"});
        Source again;
        std::vector<std::string> errors;
        ASSERT_TRUE(envfile::ParseSource(text, again, errors)) << errors[0];
        // Equal bytes are the strongest check: they cover the layout and the scrambling too, where
        // the loop below only says which value went wrong.
        EXPECT_EQ(Compile(again, normal, scramble), bytes);
        // Values are numbered from 1, as in the source text, while entries is indexed from 0;
        // hence the n - 1 throughout these tests.
        for (int n = 1; n <= envfile::kValueCount; ++n) {
          EXPECT_EQ(again.entries[n - 1].value, source.entries[n - 1].value) << n;
          // Notes and header are compared for the NORMAL layout alone; the one-line layout is not
          // expected to give them back.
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

// The text of a number is carried through as written, with its blanks, plus sign and currency, and
// not tidied into a canonical number.
TEST(EnvSource, BlanksAroundANumberSurviveTheRoundTrip) {
  Source source = Bundled("ROST");
  source.entries[55 - 1].value = " +400000.00 $";
  // The blanks after this value have no comparison of their own; the byte comparison at the end
  // covers them.
  source.entries[5 - 1].value = "2  ";
  const std::string bytes = Compile(source, false, true);
  Source again;
  std::vector<std::string> errors;
  ASSERT_TRUE(envfile::ParseSource(
      envfile::FormatSource(envfile::Decompile(ParseBytes(bytes, false)), {}), again, errors));
  EXPECT_EQ(again.entries[55 - 1].value, " +400000.00 $");
  EXPECT_EQ(Compile(again, false, true), bytes);
}

// Parse is told the layout but not whether a file is scrambled, so each line must show it by
// itself, the number lines as well as the texts.
TEST(EnvSource, ScrambledLinesAllBeginWithTheTopBitSet) {
  std::string bytes = Compile(Bundled("ROST"), false, true);
  std::istringstream in(bytes);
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
  // Builds the smallest complete source: one line per value with an empty caption, "x" for a text
  // and "1" for a number. Value n stands on line n, which the expected line numbers below rely on.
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
  // The unspoiled source must parse, otherwise the refusals above would prove nothing about the
  // lines they changed.
  ASSERT_TRUE(envfile::ParseSource(full, source, errors));
  source.entries[0].value = "·";  // turns into a carriage return when scrambled
  std::string bytes;
  // The same value is refused scrambled and accepted plain: only the scrambled form would put a
  // line-ending byte inside the line.
  EXPECT_FALSE(envfile::CompileSource(source, false, true, bytes, errors));
  // The assignment empties errors and yields the same vector, so the second call starts without
  // the complaints of the first.
  EXPECT_TRUE(envfile::CompileSource(source, false, false, bytes, errors = {}));
}

TEST(EnvCheck, BundledEnvironmentsPass) {
  for (const char* name : kBundled) {
    SCOPED_TRACE(name);
    std::string path = std::string(VELMORA_DATA_DIR) + "/" + name + ".ENV";
    std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    envfile::Parsed parsed = ParseBytes(bytes, envfile::IsNormalName(path));
    // Any finding fails the test, so the bundled files must be free of notes as well as faults.
    for (const envfile::Finding& f : envfile::Check(parsed)) ADD_FAILURE() << f.message;
    // Of the bundled names only NORMAL uses its own layout; this ties the file name to the layout
    // that was parsed.
    EXPECT_EQ(parsed.normal, std::string(name) == "NORMAL");
  }
}

// One file, as the table below builds it: the bundled standard course with
// some values (and perhaps its lines) changed.
struct EnvFile {
  std::string bytes;
  // Must agree with bytes: it selects the layout for ParseBytes and, in ReadInto, the file name.
  bool normal = false;
};

// The standard course in the one-line layout (or NORMAL's) with values replaced.
EnvFile With(std::initializer_list<std::pair<int, std::string>> values, bool normal = false) {
  Source source = Bundled("NORMAL");
  // The replacement is UTF-8 source text and goes in untouched, so blanks and units reach the
  // compiled file.
  for (const auto& [n, text] : values) source.entries[n - 1].value = text;
  std::string bytes;
  std::vector<std::string> errors;
  // Compiling has to succeed even for values such as "abc" for number 38; judging them is left to
  // Check. The output is plain, not scrambled, so the tests can search and edit the bytes.
  EXPECT_TRUE(envfile::CompileSource(source, normal, false, bytes, errors))
      << (errors.empty() ? "" : errors[0]);
  return {bytes, normal};
}
// The standard course's value n with text put after it.
std::string Then(int n, const std::string& text) {
  // Starting from the bundled text keeps the case equal to the standard course even if that value
  // is changed in the content folder.
  return Bundled("NORMAL").entries[n - 1].value + text;
}
// The standard course in the one-line layout with the line of value n replaced.
EnvFile WithLine(int n, const std::string& line) {
  std::string bytes = With({}).bytes;
  size_t start = 0;
  // Value n is on line n, so n - 1 line ends are skipped: for n = 3 the loop runs twice, and for n
  // = 1 start stays 0.
  for (int i = 1; i < n; ++i) start = bytes.find('\n', start) + 1;
  // The count stops before the line end, which therefore survives. The new line is raw file
  // content: a number line needs its leading "= ", and Cyrillic has to go through CP first.
  bytes.replace(start, bytes.find('\n', start) - start, line);
  return {bytes, false};
}
// The standard course in the NORMAL layout changed by edit.
EnvFile Normal(const std::function<void(Source&)>& edit) {
  Source source = Bundled("NORMAL");
  edit(source);
  std::string bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(envfile::CompileSource(source, true, false, bytes, errors))
      << (errors.empty() ? "" : errors[0]);
  return {bytes, true};
}

// What the reader puts into a fresh record from a file of this folder.
std::unique_ptr<GameRecord> ReadInto(const testkit::TempDir& dir, const EnvFile& file) {
  // ReadEnvironment receives a name and no layout flag, so the name has to tell it which layout to
  // expect.
  const std::string name = file.normal ? "NORMAL.ENV" : "B.ENV";
  dir.Write(name, file.bytes);
  auto g = std::make_unique<GameRecord>();
  // The records are later compared with memcmp, which also sees padding between fields; clearing
  // the whole storage makes those bytes equal.
  std::memset(static_cast<void*>(g.get()), 0, sizeof *g);
  EXPECT_TRUE(ReadEnvironment(name, *g).ok());
  return g;
}

using EnvFindings = ScreenTest;

// Faults refuse a file; notes say how the reader takes something and the file
// is read exactly like the same values written cleanly.
TEST_F(EnvFindings, AreFaultsOrNotesAndNotesReadAsTheCleanFile) {
  enum Kind { Note, Fault };
  struct Case {
    const char* what;
    EnvFile file;
    Kind kind;
    int number;     // the first fault, or a value with a note (0: the file as a whole)
    // Left empty for faults, which are never given to the reader.
    EnvFile clean;  // notes: the same values written cleanly
  };
  const EnvFile standard = With({}), standardNormal = With({}, true);
  const std::string plain = standard.bytes;
  // Nineteen header lines plus the closing "&" line, turned into "#" below, give twenty lines with
  // no "&" among them.
  std::string headerless = Normal([](Source& s) { s.header.assign(19, "header"); }).bytes;
  headerless[headerless.find("\n&\n") + 1] = '#';  // no header line begins with "&"
  std::string ampersand = standardNormal.bytes;
  // Turns the first digit of caption 050 into "&" at the same length, so the caption looks like
  // the mark that closes the header.
  ampersand.replace(ampersand.find("\n050 "), 5, "\n&50 ");
  std::string garbledCaption = standardNormal.bytes;
  // A Cyrillic letter has its top bit set in code page 866, which is how a scrambled line is
  // recognised. In a caption this is only a note; the same on the line of value 8 is a fault.
  garbledCaption.replace(garbledCaption.find("\n050 "), 5, "\n" + CP("Срок "));
  const std::string longText(100, 'x');
  // The clean texts show how much of a long text the record keeps: 23 characters of the company
  // name, 11 of the material and 19 of the manager. Numbers are read up to the first character
  // that does not fit, so "15e-1 (отношение)" gives 1.5, and "495.9" gives 495 where a whole
  // number is read. A unit before the number leaves nothing to read and is a fault.
  const Case cases[] = {
      // Read in a defined way: notes.
      {"unit after a month", With({{5, "13  (месяц)"}}), Note, 5, With({{5, "13"}})},
      {"plus, blanks and a currency", With({{55, " +1800000.00 $"}}), Note, 55,
       With({{55, "1800000"}})},
      {"leading blanks", With({{5, "   4"}}), Note, 5, standard},
      {"a plus sign", With({{21, "+2"}}), Note, 21, standard},
      {"percent sign", With({{65, Then(65, " %")}}), Note, 65, standard},
      {"exponent and a comment", With({{37, "15e-1 (отношение)"}}), Note, 37, standard},
      {"a fraction where a whole number is read", With({{38, "495.9"}}), Note, 38, standard},
      {"company name of 26 characters", With({{1, "ООО \"Экран Плюс Регион-Юг\""}}), Note, 1,
       With({{1, "ООО \"Экран Плюс Регион-"}})},
      {"material name of 14 characters", With({{10, "Пластик АБС-2Х"}}), Note, 10,
       With({{10, "Пластик АБС"}})},
      {"manager name of 25 characters", With({{14, "Наталья Андреевна Белова"}}), Note, 14,
       With({{14, "Наталья Андреевна Б"}})},
      {"empty text", With({{1, ""}}), Note, 1, With({{1, ""}})},
      {"value line longer than 40", WithLine(57, "= 36000" + std::string(40, ' ')), Note, 57,
       WithLine(57, "= 36000")},
      {"lines after value 131", {plain + "= 1\n", false}, Note, 0, standard},
      {"NORMAL: 20 header lines without \"&\"", {headerless, true}, Note, 0, standardNormal},
      {"NORMAL: long header line", Normal([&](Source& s) { s.header = {longText}; }), Note, 0,
       standardNormal},
      {"NORMAL: long caption", Normal([&](Source& s) { s.entries[9].caption = longText; }), Note,
       10, standardNormal},
      {"NORMAL: long explanation", Normal([&](Source& s) { s.entries[9].notes = {longText}; }),
       Note, 10, standardNormal},
      {"NORMAL: caption read as scrambled", {garbledCaption, true}, Note, 50, standardNormal},
      // The game cannot play these soundly: faults, the first one named.
      {"truncated", {plain.substr(0, plain.size() / 2), false}, Fault, 0, {}},
      {"empty NORMAL", {"", true}, Fault, 0, {}},
      {"NORMAL: a caption begins with \"&\"", {ampersand, true}, Fault, 50, {}},
      {"no number", With({{38, "abc"}}), Fault, 38, {}},
      {"the unit before the number", With({{55, "$1800000"}}), Fault, 55, {}},
      {"empty number line", With({{21, ""}}), Fault, 21, {}},
      {"a number beyond the 255 characters kept of a line",
       WithLine(57, "= " + std::string(300, ' ') + "30000"), Fault, 57, {}},
      {"control byte in a number line",
       WithLine(57,
                "= 300\x01"
                "00"),
       Fault,
       57,
       {}},
      {"plain line starting with a Cyrillic letter", WithLine(8, CP("Статор")), Fault, 8, {}},
      {"last month 73", With({{6, "73"}}), Fault, 6, {}},
      {"last month 73 with a unit", With({{6, "73 (месяц)"}}), Fault, 6, {}},
      {"start after the end", With({{5, "40"}}), Fault, 5, {}},
      {"start after the end, with a unit", With({{5, "40 (месяц)"}}), Fault, 5, {}},
      {"a fault after a note is the one named", With({{1, longText}, {38, "abc"}}), Fault, 38, {}},
      {"zero divisor", With({{23, "0"}}), Fault, 23, {}},
      {"negative divisor", With({{21, "-1"}}), Fault, 21, {}},
      {"negative closed plants", With({{131, "-1"}}), Fault, 131, {}},
      {"negative minimum of plants", With({{41, "-1"}}), Fault, 41, {}},
      {"a number too large", With({{55, "1e999"}}), Fault, 55, {}},
      {"zero weight", With({{76, "0"}}), Fault, 76, {}},
      {"averaging of 7 months", With({{77, "7"}}), Fault, 77, {}},
      {"satisfaction window and lag over 12", With({{81, "10"}}), Fault, 81, {}},
      {"zero yield", With({{47, "0"}}), Fault, 47, {}},
      {"zero smaller discount", With({{52, "0"}}), Fault, 52, {}},
      {"larger discount below the smaller", With({{53, "0.5"}}), Fault, 53, {}},
      {"starting discount not one of the two", With({{54, "3"}}), Fault, 54, {}},
      {"holding rate over 100%", With({{40, "120"}}), Fault, 40, {}},
      {"no plant open", With({{42, "0"}}), Fault, 42, {}},
      {"half a plant", With({{42, "2.5"}}), Fault, 42, {}},
      {"no market share", With({{65, "0"}}), Fault, 65, {}},
      {"revenue below the price", With({{129, "100"}}), Fault, 129, {}},
      {"market demand beyond 16 bits", With({{129, "90000000"}}), Fault, 129, {}},
      {"fixed costs above the price", With({{61, "5000000"}}), Fault, 61, {}},
      {"inflation bands crossed", With({{29, "1"}}), Fault, 29, {}},
      {"competitor's floor above 100%", With({{36, "120"}}), Fault, 36, {}},
      {"payment term of 45 days", With({{50, "45"}}), Fault, 50, {}},
      {"odds of 1 in 0", With({{71, "0"}}), Fault, 71, {}},
      {"forecast damping of 0", With({{105, "0"}}), Fault, 105, {}},
      {"quality for the top rating 0", With({{82, "0"}}), Fault, 82, {}},
      {"demand below zero within 72 months", With({{39, "-20"}}), Fault, 39, {}},
      {"negative material ratio", With({{37, "-1"}}), Fault, 37, {}},
  };
  // One folder serves all cases; ReadInto writes over the same one or two file names each time.
  testkit::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<envfile::Finding> findings =
        envfile::Check(ParseBytes(c.file.bytes, c.file.normal));
    // Notes are passed over: with a long text in value 1 and "abc" in value 38, the fault returned
    // must be the one for 38.
    const envfile::Finding* fault = envfile::FirstFault(findings);
    if (c.kind == Fault) {
      ASSERT_NE(fault, nullptr);
      EXPECT_EQ(fault->number, c.number) << fault->message;
      continue;
    }
    EXPECT_EQ(fault, nullptr) << fault->message;
    // No fault was found, so a match here is a note. Further notes on other values are allowed.
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(),
                            [&](const envfile::Finding& f) { return f.number == c.number; }));
    // The clean file must give no findings, or it would be no yardstick. Where both files are the
    // same, as with the empty text, there is no cleaner form and its note is accepted.
    for (const envfile::Finding& f : envfile::Check(ParseBytes(c.clean.bytes, c.clean.normal)))
      if (c.clean.bytes != c.file.bytes) ADD_FAILURE() << "the clean file: " << f.message;
    // The first file is read into its own record before the second is written, so both may use the
    // same name.
    const auto read = ReadInto(dir, c.file), clean = ReadInto(dir, c.clean);
    EXPECT_EQ(std::memcmp(read.get(), clean.get(), sizeof *read), 0);
  }
  // A file that does not exist must be reported as a single fault, not as an empty result that
  // would pass for a good file.
  const std::vector<envfile::Finding> missing = envfile::CheckFile(dir.path() + "/GONE.ENV");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_TRUE(missing[0].fault());
}

}  // namespace
