// Reading environment files into the game record: both layouts, the
// conversions, the weight normalisation and every failure path.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "data/env_source.h"
#include "data/environment.h"
#include "data/game_record.h"
#include "data/series.h"
#include "platform/cp866.h"
#include "sim/game.h"
#include "tests/support/screen_fixture.h"
#include "ui/colours.h"
#include "views/environment_chooser.h"

namespace {

using testkit::ReadFile;

// The bundled standard course as a source.
envfile::Source StandardSource() {
  envfile::Source source;
  std::vector<std::string> errors;
  // ASSERT_TRUE works only in functions returning void, so a failed parse here is recorded and the
  // source is returned anyway.
  EXPECT_TRUE(envfile::ParseSource(
      ReadFile(std::string(VELMORA_SOURCE_DIR) + "/content/env/NORMAL.txt"), source, errors));
  return source;
}

// Turns a source into the bytes of an environment file. normal picks the layout the tests store as
// NORMAL.ENV; otherwise it is the one they store as B.ENV. Tests that look for text inside the
// bytes pass scramble = false.
std::string Compiled(const envfile::Source& source, bool normal, bool scramble = true) {
  std::string bytes;
  std::vector<std::string> errors;
  EXPECT_TRUE(envfile::CompileSource(source, normal, scramble, bytes, errors));
  return bytes;
}

class EnvReaderTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Starts from an all-zero record, so a non-zero value found after Read was put there by the
    // load. The cast to void* keeps compilers from warning about memset on a class type.
    std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  }
  // Reads a file and returns the exit code it ended the program with, or -1.
  int Read(const std::string& name) {
    // A failed load ends the program by throwing ProgramExit; catching it lets the test go on and
    // check the code. -1 means that LoadEnvironment returned normally.
    try {
      LoadEnvironment(name);
    } catch (const platform::ProgramExit& e) {
      return e.code;
    }
    return -1;
  }
  testkit::TempDir dir;
};

TEST_F(EnvReaderTest, StandardCourseFillsTheRecordInBothLayouts) {
  const envfile::Source source = StandardSource();
  for (bool normal : {true, false}) {
    SCOPED_TRACE(normal ? "NORMAL.ENV" : "B.ENV");
    // Cleared again for the second layout, which could otherwise pass on values left by the first.
    std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
    std::string name = normal ? "NORMAL.ENV" : "B.ENV";
    dir.Write(name, Compiled(source, normal));
    ASSERT_EQ(Read(name), -1);
    // Entries are numbered from 1 but stored from 0: text(5) is entries[4].
    auto text = [&](int n) { return source.entries[n - 1].value; };
    auto real = [&](int n) { return std::stod(text(n)); };
    EXPECT_EQ(cp866::ToUtf8(CurrentGame().record.companyName), text(1));
    EXPECT_EQ(cp866::ToUtf8(CurrentGame().record.productNames[6]), text(13));
    EXPECT_EQ(cp866::ToUtf8(CurrentGame().record.managerNames[6]), text(20));
    EXPECT_EQ(CurrentGame().record.startMonth, std::stoi(text(5)));
    EXPECT_EQ(CurrentGame().record.endMonth, std::stoi(text(6)));
    EXPECT_EQ(int16_t(Hist(CurrentGame().record, series::priceHistory, 1)), std::stoi(text(38)));
    // The share is kept in hundredths as a whole number, with the rest cut off, not rounded.
    EXPECT_EQ(int16_t(Hist(CurrentGame().record, series::marketShareHistory, 1)),
              int(real(65) * 100));
    EXPECT_DOUBLE_EQ(CurrentGame().record.influenceDivisors[7], real(28));
    // The first band is multiplied by 100 while the last is divided by 100, so the bands do not
    // share one conversion.
    EXPECT_DOUBLE_EQ(CurrentGame().record.seriesBands[0], real(29) * 100);
    EXPECT_DOUBLE_EQ(CurrentGame().record.seriesBands[6], real(35) / 100);
    EXPECT_DOUBLE_EQ(CurrentGame().record.holdingRate, real(40) / 100);
    EXPECT_DOUBLE_EQ(CurrentGame().record.yield[0], real(47) / 100);
    EXPECT_DOUBLE_EQ(CurrentGame().record.qualitySpend, real(59));
    EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::salesStaffPayroll], real(103));
    EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::salesForceSalaried], real(104));
    // A percentage above becomes a factor: 20 in the file would be stored as 1.2.
    EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::memoPriceAbovePercent],
                     real(112) / 100 + 1);
    EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::memoShareDropPercent],
                     real(113) * 100);
    EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::memoTurnsBelow], real(115) * 10);
    EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::unfilled], 0);  // not read
    EXPECT_DOUBLE_EQ(CurrentGame().record.genRevenueTarget(), real(129));
    EXPECT_DOUBLE_EQ(CurrentGame().record.plantsClosed, real(131));
    // After loading, the eight weights add up to 50 whatever their sum in the file. Each index is
    // the entry number less 69: entry 76 lands in envParams[7], entry 98 in envParams[29].
    double sum = 0;
    for (int k : {7, 10, 14, 19, 21, 23, 26, 29}) sum += CurrentGame().record.envParams[k];
    EXPECT_DOUBLE_EQ(sum, 50);
  }
}

TEST_F(EnvReaderTest, LoadingScreenShowsTheNameAndSixDots) {
  dir.Write("NORMAL.ENV", Compiled(StandardSource(), true));
  ASSERT_EQ(Read("NORMAL.ENV"), -1);
  EXPECT_EQ(testkit::Text(12, 27, 23), "Загрузка NORMAL ...... ");
}

TEST_F(EnvReaderTest, ValuesAreConvertedAndWeightsNormalised) {
  envfile::Source source = StandardSource();
  source.entries[40 - 1].value = "12.5";               // holding rate, read / 100
  source.entries[65 - 1].value = "7.777";              // market share, x 100 truncated
  source.entries[1 - 1].value = std::string(40, 'X');  // longer than the field
  // The weights are scaled by 50 / 80 = 0.625, so each 10 becomes 6.25. Entry 87 takes the same
  // factor, 8 * 0.625 = 5, but stays out of the sum; counting it would give 50 / 88 and change
  // both results.
  const int weights[] = {76, 79, 83, 88, 90, 92, 95, 98};
  for (int n : weights) source.entries[n - 1].value = "10";  // sum 80
  source.entries[87 - 1].value = "8";                        // scaled, not summed
  std::vector<std::string> errors;
  std::string bytes;
  ASSERT_TRUE(envfile::CompileSource(source, false, false, bytes, errors));  // written, noted
  dir.Write("B.ENV", bytes);
  ASSERT_EQ(Read("B.ENV"), -1);
  EXPECT_DOUBLE_EQ(CurrentGame().record.holdingRate, 0.125);
  EXPECT_EQ(int16_t(Hist(CurrentGame().record, series::marketShareHistory, 1)), 777);
  // Comparing as a C string also shows that the cut name is still terminated after 23 characters.
  EXPECT_EQ(std::string(CurrentGame().record.companyName), std::string(23, 'X'));
  EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::advertisingWeight], 6.25);
  EXPECT_DOUBLE_EQ(CurrentGame().record.envParams[envParam::priceEndingSmallBonus], 5);
}

TEST_F(EnvReaderTest, HeaderWithoutAmpersandEndsAfterTwentyLines) {
  envfile::Source source = StandardSource();
  // With 19 lines here, the "&" line that closes the header is the 20th.
  source.header.assign(19, "header");
  std::string bytes = Compiled(source, true, false);
  size_t amp = bytes.find("\n&\n");
  ASSERT_NE(amp, std::string::npos);
  bytes[amp + 1] = '#';  // the 20th header line no longer begins with "&"
  dir.Write("NORMAL.ENV", bytes);
  ASSERT_EQ(Read("NORMAL.ENV"), -1);
  // Entries 6 and 131 lie far apart, so a header read one line too long or too short would show up
  // as shifted values.
  EXPECT_EQ(CurrentGame().record.endMonth, 39);
  EXPECT_DOUBLE_EQ(CurrentGame().record.plantsClosed, 1);
}

TEST_F(EnvReaderTest, BrokenFilesEndTheProgramWithTheirMessage) {
  const envfile::Source source = StandardSource();
  const std::string normal = Compiled(source, true);
  const std::string line = Compiled(source, false);
  std::string binary;
  // The bytes repeat every 251 and take each value from 0 to 250, line feeds included. 255 never
  // occurs; it has a case of its own below.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) % 251);
  std::string ampersand = Compiled(source, true, false);
  // Swaps five characters for five, so only the start of that line changes: a value line now
  // begins with "&", the sign that ends a header. The text can be found only in unscrambled bytes.
  ampersand.replace(ampersand.find("\n050 "), 5, "\n&50 ");
  // Each case sets either screen or console and leaves the other null. An empty name stands for a
  // file that is not written at all.
  struct Case {
    const char* what;
    std::string name, bytes;
    const char* screen;   // message at the top left, in Value
    const char* console;  // message written to standard output
  };
  const Case cases[] = {
      {"missing file", "", "", nullptr, "Нет файла : GONE.ENV"},
      {"empty NORMAL", "NORMAL.ENV", "", nullptr,
       " Не могу считать заголовок файла NORMAL.ENV !!! "},
      {"empty other", "B.ENV", "", " Не могу считать файл деловой среды !!! ", nullptr},
      {"truncated NORMAL", "NORMAL.ENV", normal.substr(0, normal.size() / 2),
       " Не могу считать файл деловой среды !!! ", nullptr},
      {"truncated other", "B.ENV", line.substr(0, line.size() - 30),
       " Не могу считать файл деловой среды !!! ", nullptr},
      {"block with &", "NORMAL.ENV", ampersand, " Нет части параметров деловой среды !!! ",
       nullptr},
      {"binary", "B.ENV", binary, " Не могу считать файл деловой среды !!! ", nullptr},
      {"byte 255 early", "B.ENV", line.substr(0, 100) + "\xFF" + line.substr(100),
       " Не могу считать файл деловой среды !!! ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = c.name.empty() ? "GONE.ENV" : c.name;
    // Cases reuse the same names, so a file left by an earlier one goes first. The result is
    // ignored because often there is nothing to remove.
    std::remove(name.c_str());
    if (!c.name.empty()) dir.Write(name, c.bytes);
    hl.ClearCounters();
    EXPECT_EQ(Read(name), 1);
    if (c.screen) {
      std::string shown = c.screen;
      // The width is counted in CP866, one byte to a cell; the UTF-8 string is longer, as Cyrillic
      // letters take two bytes each.
      EXPECT_EQ(testkit::Text(1, 1, static_cast<int>(cp866::FromUtf8(shown).size())), shown);
      // Column 2 holds the first letter, since these messages begin with a blank.
      EXPECT_EQ(testkit::Fg(1, 2), Colour(role::Value));
    }
    if (c.console) {
      EXPECT_NE(hl.diagnostics().find(CP(c.console)), std::string::npos) << hl.diagnostics();
    }
  }
}

TEST_F(EnvReaderTest, LongLinesAndBinaryBytesInValuesAreReadSafely) {
  envfile::Source source = StandardSource();
  std::string bytes = Compiled(source, false, false);
  // A huge first value line and one full of NULs and control bytes.
  std::string huge = "= " + std::string(5000, 'Z') + "\n";
  // The explicit length of 5 is needed: without it the string would end at the NUL and lose the
  // control bytes.
  std::string nul = std::string("= \0\x01\x02", 5) + "\n";
  // Finds where the third line starts, so that the two made-up lines replace the first two values
  // and the rest stay in step.
  size_t first = bytes.find('\n') + 1;
  size_t second = bytes.find('\n', first) + 1;
  dir.Write("B.ENV", huge + nul + bytes.substr(second));
  ASSERT_EQ(Read("B.ENV"), -1);
  EXPECT_EQ(std::string(CurrentGame().record.companyName), std::string(23, 'Z'));
  EXPECT_EQ(CurrentGame().record.productName[0], '\0');
}

}  // namespace
