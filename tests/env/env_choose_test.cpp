// The file menu of a new game: which files are offered, in which order, and
// which are taken without asking.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "data/env_source.h"
#include "data/environment.h"
#include "data/game_record.h"
#include "data/generation.h"
#include "platform/cp866.h"
#include "sim/autoplay.h"
#include "sim/course.h"
#include "sim/game.h"
#include "sim/month.h"
#include "tests/support/screen_fixture.h"
#include "views/environment_chooser.h"

namespace {

// A compiled bundled environment; each has its own company name.
std::string Environment(const std::string& name, bool normal) {
  const std::string text =
      testkit::ReadFile(std::string(VELMORA_SOURCE_DIR) + "/content/env/" + name + ".txt");
  envfile::Source source;
  std::vector<std::string> errors;
  std::string bytes;
  EXPECT_TRUE(envfile::ParseSource(text, source, errors));
  EXPECT_TRUE(envfile::CompileSource(source, normal, true, bytes, errors));
  return bytes;
}

const char kNormalCompany[] = "АО \"Велмора\"";
const char kKrizisCompany[] = "ОАО \"Северный станок\"";
const char kRostCompany[] = "ООО \"Экран Плюс\"";

class ChooseTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // With the record zeroed, an empty company name afterwards proves that no environment was
    // read.
    std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
  }
  // The three environments as B.ENV, NORMAL.ENV and A.ENV.
  void WriteThree() {
    // B is written before A on purpose: the menu test expects B above A, which an alphabetical
    // list would not give.
    dir.Write("B.ENV", Environment("KRIZIS", false));
    dir.Write("NORMAL.ENV", Environment("NORMAL", true));
    dir.Write("A.ENV", Environment("ROST", false));
  }
  // The record holds CP866 text, while the expected names in this source are UTF-8.
  std::string Company() const { return cp866::ToUtf8(CurrentGame().record.companyName); }
  testkit::TempDir dir;
};

TEST_F(ChooseTest, NormalComesFirstAndTheChoiceIsConfirmed) {
  WriteThree();
  ASSERT_TRUE(hl.Script("snap Down Enter Enter"));  // B, then "Да"
  EXPECT_EQ(ChooseEnvironment(), "B.ENV");
  std::istringstream page(printed);
  std::vector<std::string> rows;
  for (std::string row; std::getline(page, row);) rows.push_back(row);
  // Stops the test here if the page is short, since at() below indexes the rows directly.
  ASSERT_GE(rows.size(), 25u);
  // Rows and columns count from 1. The cut is made in CP866, where a character is one byte; in
  // UTF-8 a Cyrillic letter takes two and the columns would slip.
  auto at = [&](int row, int col, int len) {
    return cp866::ToUtf8(cp866::FromUtf8(rows[row - 1]).substr(col - 1, len));
  };
  EXPECT_EQ(at(8, 37, 5), "ФАЙЛЫ");
  EXPECT_EQ(at(10, 36, 6), "NORMAL");
  // The blanks belong to the check: they show that the name is listed without its extension.
  EXPECT_EQ(at(11, 36, 6), "B     ");
  EXPECT_EQ(at(12, 36, 6), "A     ");
  EXPECT_EQ(at(23, 24, 34), "Выберите файл с деловой средой ...");
  EXPECT_EQ(Company(), kKrizisCompany);
}

// "Esc" leaves the menu itself; "Enter Right Enter" picks the first file and then answers no to
// the question.
TEST_F(ChooseTest, EscapeOrNoReadsNothing) {
  for (const char* keys : {"Esc", "Enter Right Enter"}) {
    SCOPED_TRACE(keys);
    WriteThree();
    ASSERT_TRUE(hl.Script(keys));
    EXPECT_EQ(ChooseEnvironment(), std::nullopt);
    EXPECT_EQ(CurrentGame().record.companyName[0], '\0');
    // All keys must be used up; a menu that returned at the first Enter would leave some behind.
    EXPECT_FALSE(hl.KeysLeft());
  }
}

TEST_F(ChooseTest, FilesTakenWithoutAsking) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* company;
    const char* chosen;
  };
  // MUSTUSE.ENV wins even beside NORMAL.ENV, and a single file needs no menu. In the last case two
  // of the three names do not count: one has 15 letters before the extension, the other has two
  // dots, so A.ENV is still the only file.
  const Case cases[] = {
      {"MUSTUSE among others",
       {{"NORMAL.ENV", Environment("NORMAL", true)},
        {"A.ENV", Environment("ROST", false)},
        {"MUSTUSE.ENV", Environment("KRIZIS", false)}},
       kKrizisCompany,
       "MUSTUSE.ENV"},
      {"the only file", {{"A.ENV", Environment("ROST", false)}}, kRostCompany, "A.ENV"},
      {"the only file of the 8.3 form",
       {{"A.ENV", Environment("ROST", false)},
        {"MUCHTOOLONGNAME.ENV", Environment("KRIZIS", false)},
        {"B.TOOLONG.ENV", Environment("KRIZIS", false)}},
       kRostCompany,
       "A.ENV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that files of an earlier case cannot join the later list.
    testkit::TempDir here;
    for (const auto& [name, bytes] : c.files) here.Write(name, bytes);
    EXPECT_EQ(ChooseEnvironment(), c.chosen);  // no keys: a menu would run out of script
    EXPECT_EQ(Company(), c.company);
  }
}

// Twelve files, A to L, are written and the first ten are kept. They are empty, so listing does
// not depend on their contents.
TEST_F(ChooseTest, AtMostTenFilesAreOffered) {
  for (char c = 'A'; c <= 'L'; ++c) dir.Write(std::string(1, c) + ".ENV", "");
  std::vector<std::string> names = EnvironmentFiles();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "A.ENV");
  EXPECT_EQ(names.back(), "J.ENV");
}

TEST_F(ChooseTest, NoFileShowsTheError) {
  ASSERT_TRUE(hl.Script("snap"));
  EXPECT_EQ(ChooseEnvironment(), std::nullopt);
  EXPECT_NE(printed.find("Нет файла с параметрами деловой среды !!!"), std::string::npos);
}

}  // namespace

TEST_F(ChooseTest, AFileTheCheckRejectsIsRefusedWithItsFirstFault) {
  // The course would end before it begins: nothing is read into the game.
  std::string bytes = Environment("ROST", false);
  const size_t line6 = [&] {
    size_t at = 0;
    for (int n = 1; n < 6; ++n) at = bytes.find('\n', at) + 1;
    return at;
  }();
  // The first two characters stand where a line's "= " prefix would be, so the value read is 0.
  // The line break is left in place and the later values keep their numbers.
  bytes.replace(line6, bytes.find('\n', line6) - line6, "xx0");  // the last month of the course
  dir.Write("A.ENV", bytes);
  ASSERT_TRUE(hl.Script("snap Enter"));
  EXPECT_EQ(ChooseEnvironment(), std::nullopt);
  // Only the first printed page is searched, up to its "--" line.
  const std::string shown = printed.substr(0, printed.find("--\n"));
  EXPECT_NE(shown.find("A.ENV не годится для игры"), std::string::npos) << shown;
  EXPECT_NE(shown.find("значение 6"), std::string::npos) << shown;
  EXPECT_EQ(CurrentGame().record.companyName[0], '\0');
  EXPECT_FALSE(hl.KeysLeft());
}

namespace {

// The environment ROST as an instructor might write it by hand (noted = true):
// a unit or a comment after every number, blanks and a plus sign in front of
// the starting cash, a company name of 26 characters and a material name of
// 14; or the same values written cleanly, with the names cut to their fields.
std::string HandWritten(bool noted) {
  const std::string text = testkit::ReadFile(VELMORA_SOURCE_DIR "/content/env/ROST.txt");
  envfile::Source source;
  std::vector<std::string> errors;
  EXPECT_TRUE(envfile::ParseSource(text, source, errors));
  for (int n = 1; noted && n <= envfile::kValueCount; ++n)
    if (envfile::Entry(n).conv != envfile::Conv::Text) source.entries[n - 1].value += "  (прим.)";
  if (noted) {
    source.entries[5 - 1].value = "2  (месяц)";
    source.entries[55 - 1].value = " +400000.00 $";
  }
  source.entries[1 - 1].value = noted ? "ООО \"Экран Плюс Регион-Юг\"" : "ООО \"Экран Плюс Регион-";
  source.entries[10 - 1].value = noted ? "Пластик АБС-2Х" : "Пластик АБС";
  std::string bytes;
  EXPECT_TRUE(envfile::CompileSource(source, false, true, bytes, errors));
  return bytes;
}

}  // namespace

// A file with notes only is chosen and played exactly as the same values
// written cleanly: the same record after generation and after some months.
TEST_F(ChooseTest, AFileWithNotesPlaysAsTheSameFileWrittenCleanly) {
  const std::string tables = std::string(VELMORA_DATA_DIR) + "/kvdata.rnd";
  std::vector<std::unique_ptr<Game>> played;
  for (bool noted : {true, false}) {
    SCOPED_TRACE(noted ? "noted" : "clean");
    testkit::TempDir here;
    here.Write("A.ENV", HandWritten(noted));
    std::memset(static_cast<void*>(&CurrentGame().record), 0, sizeof CurrentGame().record);
    ASSERT_EQ(ChooseEnvironment(), "A.ENV");
    auto game = std::make_unique<Game>();
    game->record = CurrentGame().record;
    GenerateNewGame(game->record, game->random, tables);
    played.push_back(std::make_unique<Game>(*game));  // after generation
    StartCourse(*game);
    for (int m = 0; m < 6; ++m) {
      DecideMonth(*game, Strategy::Steady);
      AdvanceMonth(*game);
    }
    EXPECT_EQ(CourseStatusNow(*game), CourseStatus::Running);
    played.push_back(std::move(game));
  }
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(cp866::ToUtf8(played[0]->record.companyName), "ООО \"Экран Плюс Регион-");
  EXPECT_EQ(played[0]->record.startMonth, 2);
  EXPECT_DOUBLE_EQ(played[0]->record.bookCash, 400000);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "after generation" : "after six months");
    EXPECT_EQ(std::memcmp(&played[k]->record, &played[k + 2]->record, sizeof(GameRecord)), 0);
  }
  EXPECT_GT(int{played[1]->record.monthCounter}, 6);
}
