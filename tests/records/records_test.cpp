// Course records: the text format, the rule that finds the course of a loaded
// game, the writer in a data folder, and the class table's CSV.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/cp866.h"
#include "platform/files.h"
#include "records/collection.h"
#include "records/recorder.h"
#include "tests/support/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

// A small game of player `name` in `slot` after month `m` of a course whose
// series follow `seed`.
GameRecord Game(const char* name, int slot, int m, int seed = 1) {
  // Zeroing the whole record first matters twice: the names below are copied without a terminator,
  // and the round-trip test compares the record byte for byte, so no byte may be left undefined.
  GameRecord g{};
  // The record holds names in code page 866, one byte per character. The copy checks no bounds, so
  // a test's name must fit the field.
  const std::string n = CP(name);
  std::memcpy(g.playerRecord.name, n.data(), n.size());
  g.playerIndex = static_cast<int16_t>(slot);
  std::memcpy(g.companyName, "ACME", 4);
  g.startMonth = 4;
  g.endMonth = 30;
  g.baseYear = 1996;
  // The counter stands one past the last finished month, so m = 5 stores 6 and CaptureMonth then
  // reports month 5.
  g.monthCounter = static_cast<int16_t>(m + 1);
  // Series 0 to 9 are filled to their full length, as a future fixed by the seed; the others stop
  // at month m and are zero after it. With seed 1, series 10 holds 1000 + 730 + 3 = 1733 at month
  // 3. Two games of one seed therefore agree on every month both have played, while another seed
  // shifts every filled value by thousands. The continuation test relies on both properties.
  for (int s = 0; s < series::kCount; ++s)
    for (int k = 0; k < series::kLength; ++k)
      g.monthSeries[s][k] = static_cast<int16_t>(k <= m || s < 10 ? seed * 1000 + s * 73 + k : 0);
  // Both figures grow with the month, so months can be told apart. The odd 0.014 gives profits
  // that are not whole cents, which lets the format's rounding be seen.
  g.revenue = 1000.0 * m;
  g.netProfit = 100.0 * m - 0.014;
  g.playerRecord.cumProfit[0] = 5000;
  return g;
}

// Builds a course in memory without a Recorder: one captured month, and an image of the same game.
// Because that month is the only one, the course's profit equals the game's netProfit, which the
// class table tests use to set the figure they rank by.
course::Course CourseOf(const GameRecord& g) {
  course::Course c;
  c.header = course::HeaderOf(g, "NORMAL.ENV");
  c.header.started = c.header.lastPlayed = "2026-01-05T14:30:12+03:00";
  c.months.push_back(course::CaptureMonth(g));
  c.image = course::ImageOf(g);
  return c;
}

TEST(CourseFormat, RoundTripKeepsTheCourse) {
  const GameRecord g = Game("Иванов", 2, 5);
  const course::Course c = CourseOf(g);
  course::Course back;
  std::string error;
  ASSERT_TRUE(course::Parse(course::Format(c), back, error)) << error;
  EXPECT_EQ(back.header.player, "Иванов");
  EXPECT_EQ(back.header.slot, 2);
  EXPECT_EQ(back.header.environment, "NORMAL.ENV");
  ASSERT_EQ(back.months.size(), 1u);
  EXPECT_EQ(back.months[0].month, 5);
  // Month 5 has 100 * 5 - 0.014 = 499.986, which is written as 499.99.
  EXPECT_EQ(back.months[0].profit, 499.99);  // money to the cent
  // The image is not rounded like the month's figures: it must give back every byte of the game,
  // netProfit at 499.986 included.
  EXPECT_EQ(std::memcmp(back.image->data(), &g, kGameRecordSize), 0);
}

// The course figures are the months played, whatever the header of the file
// says: a record written before the minor version counted the months the
// game played by itself in its header and still reads, with its summary
// recomputed from its months.
TEST(CourseFormat, TheSummaryIsTheMonthsPlayedAndTheWarmUpApart) {
  // The course has two months, 4 and 5. Revenue is 1000.00 + 2000 = 3000 and profit -250.50 +
  // 100.25 = -150.25. The game's own totals are 9000 and -100, so the months before the start
  // account for 9000 - 3000 = 6000 and -100 + 150.25 = 50.25. Play starts in month 4, which leaves
  // 3 warm-up months.
  GameRecord g = Game("Иванов", 1, 4);
  g.revenue = 1000.004;  // kept to the cent
  g.netProfit = -250.5;
  course::Course c = CourseOf(g);
  g = Game("Иванов", 1, 5);
  g.revenue = 2000;
  g.netProfit = 100.25;
  g.playerRecord.cumRevenue[0] = 9000;  // the history: 6000 before the start
  g.playerRecord.cumProfit[0] = -100;   // and 50.25 before the start
  c.months.push_back(course::CaptureMonth(g));
  c.image = course::ImageOf(g);
  // The header was made from the month 4 game, so it has to be moved on by hand once month 5 is
  // added.
  c.header.lastMonth = 5;
  const std::string now = course::Format(c);
  EXPECT_NE(now.find("\"minorVersion\":1,"), std::string::npos);
  EXPECT_NE(now.find("\"cumRevenue\":3000.0,\"cumProfit\":-150.25,"), std::string::npos) << now;
  EXPECT_NE(now.find("\"warmUpMonths\":3,\"warmUpRevenue\":6000.0,\"warmUpProfit\":50.25"),
            std::string::npos);
  // Turns the text into an older record: the minor version goes and the header claims the game's
  // full 9000. The counts 17 and 20 are the exact lengths of the replaced pieces and must change
  // along with them.
  std::string old = now;
  old.replace(old.find("\"minorVersion\":1,"), 17, "");
  old.replace(old.find("\"cumRevenue\":3000.0,"), 20, "\"cumRevenue\":9000.0,");
  course::Course back;
  std::string error;
  ASSERT_TRUE(course::Parse(old, back, error)) << error;
  // The false 9000 in the header must have no effect here; 3000 can only come from adding up the
  // months.
  const course::Summary s = course::Summarise(back);
  EXPECT_EQ(s.monthsPlayed, 2);
  EXPECT_EQ(s.cumRevenue, 3000);
  EXPECT_EQ(s.cumProfit, -150.25);
  EXPECT_TRUE(s.warmUpKnown);
  EXPECT_EQ(s.warmUpRevenue, 6000);
  // A record that lacks its first months cannot tell the months before the start.
  back.months.erase(back.months.begin());
  // With month 4 gone the record begins at month 5, after the game's start in month 4. Subtracting
  // the remaining months from the totals would count month 4 as warm-up, so the summary must say
  // that it does not know.
  EXPECT_FALSE(course::Summarise(back).warmUpKnown);
}

TEST(CourseFormat, DamagedAndForeignTextsAreRefusedWithTheReason) {
  const std::string good = course::Format(CourseOf(Game("Иванов", 1, 5)));
  const size_t firstEnd = good.find('\n') + 1;
  const size_t imageAt = good.find("{\"type\":\"image\"");
  struct Case {
    std::string text, reason;
  } cases[] = {
      {"", "пустой файл"},
      {"hello\n", "не JSON"},
      {"{\"type\":\"course\",\"format\":\"other\"}\n", "не запись курса"},
      {std::string(good).replace(good.find("\"version\":1"), 11, "\"version\":2"), "версии 2"},
      {good.substr(0, imageAt), "нет образа игры"},
      {good.substr(0, imageAt + 40), "строка 3: не JSON"},
      {good.substr(0, imageAt) + "{\"type\":\"image\",\"hex\":\"00ff\"}\n", "образ игры поврежден"},
      {good.substr(0, imageAt) + good.substr(firstEnd, imageAt - firstEnd) + good.substr(imageAt),
       "не по порядку"},
      {std::string(good).replace(good.find("\"revenue\""), 9, "\"takings\""), "\"revenue\""},
  };
  for (const Case& c : cases) {
    course::Course out;
    std::string error;
    EXPECT_FALSE(course::Parse(c.text, out, error)) << c.reason;
    // Only a part of the message is compared, so the reason may stand inside a longer sentence.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error << " / wanted " << c.reason;
  }
}

// The image is taken after month 6, and the loaded games lie before, at and after it. Only months
// that both have played may be compared: the month 4 game has zeros in months 5 and 6 of the later
// series and still belongs to the course.
TEST(CourseFormat, ALoadedGameContinuesTheCourseItGrewFrom) {
  const GameRecord image = Game("Иванов", 1, 6);
  // Each change starts from a month 9 game that would otherwise continue the course, so the single
  // altered value decides the result. Series 10 at month 3 is past for both games. Series 0 at
  // month 40 is future for both, yet it counts, since that series is known in advance.
  auto changed = [&](auto change) {
    GameRecord g = Game("Иванов", 1, 9);
    change(g);
    return g;
  };
  struct Case {
    const char* what;
    GameRecord loaded;
    bool continues;
  } cases[] = {
      {"the same month", image, true},
      {"a later month", Game("Иванов", 1, 9), true},
      {"an earlier month", Game("Иванов", 1, 4), true},
      {"another player", Game("Петров", 1, 9), false},
      {"another slot", Game("Иванов", 2, 9), false},
      {"another course", Game("Иванов", 1, 9, 2), false},
      {"a past month changed", changed([](GameRecord& g) { g.monthSeries[10][3] += 1; }), false},
      {"the economy's future changed", changed([](GameRecord& g) { g.monthSeries[0][40] += 1; }),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(course::ContinuesCourse(c.loaded, image), c.continues) << c.what;
}

class RecorderTest : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  // Lists reports as well as records, looking in the current directory. A folder that does not
  // exist yet gives an empty list instead of an exception, and sorting removes the unspecified
  // order of directory iteration.
  std::vector<std::string> Records() const {
    std::vector<std::string> names;
    if (!fs::is_directory("courses")) return names;
    for (const auto& e : fs::directory_iterator("courses")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A failed parse marks the test as failed but does not stop it, so the caller goes on with
  // whatever Parse left in the course.
  course::Course Read(const std::string& name) const {
    course::Course c;
    std::string error;
    EXPECT_TRUE(course::Parse(dir.Read("courses/" + name), c, error)) << error;
    return c;
  }
};

TEST_F(RecorderTest, ASavedGameContinuesItsRecordAndTheEndWritesTheReport) {
  const std::time_t start = 1767612612;  // 2026-01-05
  course::Recorder first;
  first.Begin(".", Game("Иванов Пётр", 1, 3), true, "NORMAL.ENV", start);
  ASSERT_TRUE(first.active());
  first.MonthDone(Game("Иванов Пётр", 1, 4), start + 60);
  first.MonthDone(Game("Иванов Пётр", 1, 5), start + 120);
  const std::string name = fs::path(first.path()).filename();
  // The prefix ends before the last digit of the day, so the check holds whether the start falls
  // on 4, 5 or 6 January in the time zone used.
  EXPECT_EQ(name.rfind("Иванов_Пётр_1_2026010", 0), 0u) << name;

  // A later session: the game saved in month 6 comes back.
  course::Recorder second;
  // This is a loaded game with no environment name given. The recorder has to find the record by
  // the game itself, and the equal paths show that it did.
  second.Begin(".", Game("Иванов Пётр", 1, 5), false, "", start + 3600);
  EXPECT_EQ(second.path(), first.path());
  second.MonthDone(Game("Иванов Пётр", 1, 6), start + 3660);
  const std::string report = second.Finish(Game("Иванов Пётр", 1, 6), course::Status::Quit,
                                           start + 3700);
  // One record and one report: the second session added no record of its own.
  EXPECT_EQ(Records().size(), 2u);
  const course::Course c = Read(name);
  EXPECT_EQ(c.header.status, course::Status::Quit);
  // Months 4 and 5 come from the first session and 6 from the second. Begin adds no month itself,
  // so month 3 is not among them.
  ASSERT_EQ(c.months.size(), 3u);
  EXPECT_EQ(c.months.back().month, 6);
  // Six characters are the length of ".jsonl"; the report keeps the record's name and changes only
  // the extension.
  EXPECT_EQ(report, "courses/" + name.substr(0, name.size() - 6) + ".html");
  EXPECT_NE(dir.Read(report).find("выход без сохранения"), std::string::npos);
}

TEST_F(RecorderTest, AGameBehindItsRecordTakesItBackToItsMonth) {
  course::Recorder first;
  first.Begin(".", Game("Иванов", 1, 3), true, "NORMAL.ENV", 1767612612);
  for (int m = 4; m <= 7; ++m) first.MonthDone(Game("Иванов", 1, m), 1767612612 + m);
  // The save holds month 5's end: months 6 and 7 will be played again.
  course::Recorder second;
  second.Begin(".", Game("Иванов", 1, 5), false, "", 1767619999);
  EXPECT_EQ(second.path(), first.path());
  // The file is read straight after Begin, with no month finished since, so Begin itself must have
  // written the shortened record. Of months 4 to 7, only 4 and 5 remain.
  const course::Course c = Read(fs::path(first.path()).filename());
  ASSERT_EQ(c.months.size(), 2u);
  EXPECT_EQ(c.months.back().month, 5);
  EXPECT_EQ(c.header.lastMonth, 5);
}

TEST_F(RecorderTest, ANewGameAbandonsTheOldCourseOfItsSlotOnly) {
  course::Recorder a, b, c;
  a.Begin(".", Game("Иванов", 1, 3), true, "NORMAL.ENV", 1767612612);
  b.Begin(".", Game("Петров", 2, 3), true, "NORMAL.ENV", 1767612612);
  // The same player and slot as the first recorder, but seed 7 makes it a different course. It
  // starts 60 seconds later, which gives its record a different time in the name.
  c.Begin(".", Game("Иванов", 1, 3, 7), true, "ROST.ENV", 1767612672);
  ASSERT_EQ(Records().size(), 3u);
  // The status is read from disk, so starting the third course must have rewritten the first one's
  // file. The record in slot 2 keeps its status.
  EXPECT_EQ(Read(fs::path(a.path()).filename()).header.status, course::Status::Abandoned);
  EXPECT_EQ(Read(fs::path(b.path()).filename()).header.status, course::Status::Playing);
  EXPECT_EQ(Read(fs::path(c.path()).filename()).header.status, course::Status::Playing);
}

// The record breaks off inside its header, so it cannot be matched to the game. A new record must
// appear beside it, and the broken one must keep its exact bytes.
TEST_F(RecorderTest, ADamagedRecordIsLeftAsItIsAndANewOneBegins) {
  fs::create_directory("courses");
  dir.Write("courses/Иванов_1_20260101-000000.jsonl", "{\"type\":\"course\",\"format\":");
  course::Recorder r;
  r.Begin(".", Game("Иванов", 1, 5), false, "", 1767612612);
  ASSERT_TRUE(r.active());
  EXPECT_EQ(Records().size(), 2u);
  EXPECT_EQ(dir.Read("courses/Иванов_1_20260101-000000.jsonl"), "{\"type\":\"course\",\"format\":");
}

TEST_F(RecorderTest, NothingIsWrittenThroughASymlinkedCoursesFolder) {
  testkit::TempDir elsewhere;
  const std::string outside = elsewhere.path();
  // The link and the recorder's "." are both relative, so the test's own folder is made current
  // again after the second temporary folder is created.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  fs::create_directory_symlink(outside, "courses");
  course::Recorder r;
  r.Begin(".", Game("Иванов", 1, 5), true, "NORMAL.ENV", 1767612612);
  EXPECT_FALSE(r.active());
  // Finish on an inactive recorder writes no report and returns an empty path.
  EXPECT_EQ(r.Finish(Game("Иванов", 1, 6), course::Status::Over, 1767612672), "");
  EXPECT_TRUE(fs::is_empty(outside));
}

// A record that cannot be written is told once when writing stops working,
// not every month, and once more if it stops again after working.
TEST_F(RecorderTest, ARecordThatCannotBeWrittenIsToldOnce) {
  {
    dir.Write("courses", "a file where the folder should be");
    course::Recorder r;
    r.Begin(".", Game("Иванов", 1, 3), true, "NORMAL.ENV", 1767612612);
    // Asking also clears the failure, so the next call returns true only if writing has worked and
    // then stopped again.
    EXPECT_TRUE(r.TakeNewFailure());
    r.MonthDone(Game("Иванов", 1, 4), 1767612672);
    EXPECT_FALSE(r.TakeNewFailure());
    fs::remove("courses");
  }
  course::Recorder r;
  r.Begin(".", Game("Иванов", 1, 3), true, "NORMAL.ENV", 1767612612);
  ASSERT_TRUE(r.active());
  EXPECT_FALSE(r.TakeNewFailure());
  const platform::FileOps real = platform::Files();
  // Every write through the file layer now fails as on a full disk. The table is shared by the
  // whole process, so the real functions are put back before anything else needs to write.
  platform::Files().write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  // Indexed by m - 4: month 4 reports the failure, months 5 and 6 stay silent because writing has
  // not worked in between.
  const bool told[] = {true, false, false};
  for (int m = 4; m <= 6; ++m) {
    r.MonthDone(Game("Иванов", 1, m), 1767612612 + m);
    EXPECT_EQ(r.TakeNewFailure(), told[m - 4]) << "month " << m;
  }
  platform::Files() = real;
  r.MonthDone(Game("Иванов", 1, 7), 1767612700);
  EXPECT_FALSE(r.TakeNewFailure());
  EXPECT_EQ(Read(fs::path(r.path()).filename()).months.back().month, 7);  // all kept months written
  platform::Files().write = [](int, const void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  // Month 7 was written successfully, which makes this a new failure and not the old one
  // continuing, so it is told again.
  r.MonthDone(Game("Иванов", 1, 8), 1767612760);
  platform::Files() = real;
  EXPECT_TRUE(r.TakeNewFailure());
}

// A record's file name starts with the player's name made safe: letters and
// digits of any script kept, other runs one underscore, at most 40 kept. The
// names of valid text are stored in class folders and must not change; bytes
// that are not UTF-8 are a run like any other, so that the name stays UTF-8.
TEST(CourseFormat, TheFileNameKeepsThePlayersLettersAndDigits) {
  // The limit counts characters, not bytes: each of these letters takes two bytes in UTF-8, so 40
  // of them are 80 bytes. Counting bytes would keep only half and could split a letter.
  std::string many, first40;
  for (int i = 0; i < 45; ++i) many += "я";
  for (int i = 0; i < 40; ++i) first40 += "я";
  const struct {
    std::string player, name;
  } cases[] = {
      {"Иванов Пётр", "Иванов_Пётр"},
      {"  Anna-Maria  O'Neil ", "Anna_Maria_O_Neil"},
      {"Ученик 001", "Ученик_001"},
      {"«Фирма» №1", "«Фирма»_№1"},  // every character past ASCII counts as a letter
      {"A😀B", "A😀B"},
      {"a\tb\nc", "a_b_c"},
      {"", "player"},
      {"!!! ???", "player"},
      {many, first40},
      // not UTF-8: a lead byte before a letter, an overlong form, a surrogate,
      // a cut sequence, bytes that start nothing
      {"a\xD0" "b", "a_b"},
      {"a\xC1\x81" "b", "a_b"},
      {"a\xED\xA0\x80" "b", "a_b"},
      {"x\xE2\x82" "A", "x_A"},
      {"Пётр\xD0", "Пётр"},
      {"\xFF\xFE", "player"},
  };
  for (const auto& c : cases) {
    const std::string stem = course::FileStem(c.player, 1, 0);
    // The stem goes on with the slot and the time. Searching for the last "_1_" keeps digits
    // inside the player's name from ending the comparison early.
    EXPECT_EQ(stem.substr(0, stem.rfind("_1_")), c.name) << c.player;
  }
}

// Month 1 is January of the base year; month 12 its December.
TEST(CourseFormat, AMonthIsNamedByItsYearAndMonth) {
  // The year is 1996 + (m - 1) / 12 and the month (m - 1) % 12 + 1. For m = 72 that is 1996 + 5 =
  // 2001 and 11 + 1 = 12. The cases sit on both sides of the year's end, where dividing m itself
  // would go wrong.
  struct Case {
    int m, year, monthOfYear;
  } cases[] = {{1, 1996, 1},  {11, 1996, 11}, {12, 1996, 12},
               {13, 1997, 1}, {24, 1997, 12}, {72, 2001, 12}};
  for (const Case& c : cases) {
    const course::Month month = course::CaptureMonth(Game("А", 1, c.m));
    EXPECT_EQ(month.month, c.m);
    EXPECT_EQ(month.year, c.year) << c.m;
    EXPECT_EQ(month.monthOfYear, c.monthOfYear) << c.m;
  }
}

TEST(ClassTable, CsvQuotesAndRussianSpreadsheetForm) {
  course::Collection all;
  for (const auto& [name, profit] :
       {std::pair{"Б \"Бета\", мл.", 2000.25}, {"А", 10.5}, {",", 0.0}}) {
    course::Found f;
    GameRecord g = Game(name, 1, 5);
    g.netProfit = profit;
    f.course = CourseOf(g);
    f.summary = course::Summarise(f.course);
    f.path = std::string("x/") + name;
    all.courses.push_back(f);
  }
  // Ranked by profit, 2000.25 comes first, 10.5 second and 0 third, which fixes the rank number
  // that starts each row checked below. The result points into the collection, so the collection
  // must outlive it.
  const auto ranked = course::Rank(all, {}, course::Column::Profit, false);
  const std::string csv = course::SummaryCsv(ranked, course::CsvStyle::Rfc4180);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "rank,player,env,started,months,status,revenue,profit,cash,retained,share-start,"
            "share-end,score,slot,company,lastPlayed,file");
  // A cell holding a comma or a quote is put in quotes, and each quote inside it is doubled.
  EXPECT_NE(csv.find("\r\n1,\"Б \"\"Бета\"\", мл.\",NORMAL.ENV,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n3,\",\",NORMAL.ENV,"), std::string::npos) << csv;  // a comma alone
  const std::string ru = course::SummaryCsv(ranked, course::CsvStyle::RuExcel);
  // The Russian form starts with the UTF-8 byte order mark and separates cells with semicolons.
  // That frees the comma to be the decimal mark, so 2000.25 becomes 2000,25.
  EXPECT_EQ(ru.rfind("\xEF\xBB\xBF" "Место;Игрок;", 0), 0u);
  EXPECT_NE(ru.find(";2000,25;"), std::string::npos) << ru;
}

// Courses by their ending and profit: whichever figure ranks them, the ones
// played to their end come first and the bankrupt ones last.
TEST(ClassTable, FinishedCoursesRankAboveBankruptOnesAndTheScoreCountsTheBankruptcy) {
  course::Collection all;
  const struct {
    const char* name;
    course::Status status;
    double profit;  // of the one month played
  } courses[] = {{"Банкрот", course::Status::Bankrupt, 9e6},
                 {"Окончил", course::Status::Over, 1e6},
                 {"Играет", course::Status::Playing, 5e6},
                 {"Окончил хуже", course::Status::Over, -2e6}};
  for (const auto& c : courses) {
    course::Found f;
    GameRecord g = Game(c.name, 1, 5);
    g.netProfit = c.profit;
    f.course = CourseOf(g);
    f.course.header.status = c.status;
    f.summary = course::Summarise(f.course);
    all.courses.push_back(f);
  }
  course::ScoreRule rule;
  std::string error;
  ASSERT_TRUE(course::ParseScoreRule("bankrupt=-20,profit=2", rule, error)) << error;
  // Scores are stored in the collection, so this has to run before anything is ranked by score.
  course::Score(all, rule);
  auto order = [&](course::Column by, bool reverse = false) {
    std::string names;
    for (const course::Found* f : course::Rank(all, {}, by, reverse))
      names += f->course.header.player + ";";
    return names;
  };
  EXPECT_EQ(order(course::Column::Profit), "Окончил;Окончил хуже;Играет;Банкрот;");
  // By score alone the order would differ: 10 for the course still being played, 2, -2 for the
  // bankrupt one and -4. The ending is compared first, so both finished courses lead, even the one
  // at -4.
  EXPECT_EQ(order(course::Column::Score), "Окончил;Окончил хуже;Играет;Банкрот;");
  // Reversing turns the whole list round, endings included, so the bankrupt course comes first.
  EXPECT_EQ(order(course::Column::Profit, true), "Банкрот;Играет;Окончил хуже;Окончил;");
  // Sorting by player is plain name order; the ending plays no part in it.
  EXPECT_EQ(order(course::Column::Player), "Банкрот;Играет;Окончил;Окончил хуже;");
  // 2 points a million of profit; the bankruptcy takes 20.
  EXPECT_DOUBLE_EQ(all.courses[0].score, 2 * 9 - 20);
  EXPECT_DOUBLE_EQ(all.courses[3].score, -4);

  // An empty rule is accepted. An unknown name, a missing value, a value that is not a number, a
  // repeated name and a value that is too large are each refused.
  const struct {
    const char* text;
    bool ok;
  } rules[] = {{"profit=1,share=0.5,cash=0,retained=0.25,bankrupt=-10", true},
               {"", true},
               {"luck=1", false},
               {"profit", false},
               {"profit=x", false},
               {"profit=1,profit=2", false},
               {"share=1e9", false}};
  for (const auto& r : rules) {
    course::ScoreRule parsed;
    EXPECT_EQ(course::ParseScoreRule(r.text, parsed, error), r.ok) << r.text;
  }
  // The written rule names every weight, with 0 for those the original text left out, and reading
  // it back must give the same rule.
  course::ScoreRule parsed;
  ASSERT_TRUE(course::ParseScoreRule(course::ScoreRuleText(rule), parsed, error));
  EXPECT_EQ(course::ScoreRuleText(parsed), "profit=2,share=0,cash=0,retained=0,bankrupt=-20");
}

// Spreadsheets may run a cell that begins with =, +, -, @, a tab or a carriage return, so such a
// name gets an apostrophe in front. Quoting comes after that and only where needed: the carriage
// return forces quotes, the tab does not.
TEST(ClassTable, CsvCellsThatLookLikeFormulasAreText) {
  struct Case {
    const char* name;
    const char* rfc;  // the player's cell as written in either style
  };
  const Case cases[] = {
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tcmd", "'\tcmd"},
      {"\rcmd", "\"'\rcmd\""},
      {"-12", "-12"},  // a number stays a number
      {"Анна", "Анна"},
  };
  for (const Case& k : cases) {
    course::Collection all;
    course::Found f;
    GameRecord g = Game(k.name, 1, 5);
    // A negative amount also begins with a minus sign. It must stay a plain number without an
    // apostrophe, as -1500.50 in one style and -1500,50 in the other.
    g.netProfit = -1500.5;  // the course's profit: its one month
    f.course = CourseOf(g);
    f.summary = course::Summarise(f.course);
    f.path = "x";
    all.courses.push_back(f);
    const auto ranked = course::Rank(all, {}, course::Column::Profit, false);
    const std::string csv = course::SummaryCsv(ranked, course::CsvStyle::Rfc4180);
    EXPECT_NE(csv.find("\r\n1," + std::string(k.rfc) + ",NORMAL.ENV,"), std::string::npos) << k.name << "\n" << csv;
    EXPECT_NE(csv.find(",-1500.50,"), std::string::npos) << csv;
    const std::string ru = course::SummaryCsv(ranked, course::CsvStyle::RuExcel);
    EXPECT_NE(ru.find("\r\n1;" + std::string(k.rfc) + ";NORMAL.ENV;"), std::string::npos) << k.name << "\n" << ru;
    EXPECT_NE(ru.find(";-1500,50;"), std::string::npos) << ru;
  }
}

}  // namespace
