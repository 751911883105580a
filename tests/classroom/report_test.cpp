// What the dashboard shows of a student's course: the decisions that changed,
// month by month, and the course report with the class's quartiles beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records/course.h"
#include "tests/classroom/class_fixture.h"
#include "tests/server/server_fixture.h"

namespace {

using namespace classtest;

// A course of months 4 to 7 whose months earn `profit` each; the price is
// raised in month 6 when `raise`.
void WriteCourse(const std::string& dataFolder, const std::string& player, double profit, bool raise) {
  course::Course c;
  c.header.player = player;
  c.header.slot = 1;
  c.header.startMonth = 4;
  c.header.endMonth = 39;
  c.header.baseYear = 1996;
  c.header.lastMonth = 7;
  c.header.started = c.header.lastPlayed = "2026-01-05T14:30:12+03:00";
  c.before = course::Month{};
  c.before->month = 3;
  c.before->price = 495;
  for (int m = 4; m <= 7; ++m) {
    course::Month e = *c.before;
    e.month = m;
    e.year = 1996;
    e.monthOfYear = m;
    e.profit = profit / 4;
    if (raise && m >= 6) e.price = 520;
    c.months.push_back(e);
  }
  c.image = course::ImageOf(GameRecord{});
  std::filesystem::create_directories(dataFolder + "/courses");
  std::ofstream(dataFolder + "/courses/" + player + "_1_20260105-143012.jsonl") << course::Format(c);
}

TEST(ClassDashboard, DecisionHistoryAndTheClassBesideTheReport) {
  ClassDir c;
  c.AddStudent("Анна");
  c.AddStudent("Борис");
  c.AddStudent("Вера");
  c.AddStudent("Глеб");  // no course yet: not counted in the class
  WriteCourse(c.StudentFolder(1), "anna", 1000, true);
  WriteCourse(c.StudentFolder(2), "boris", 3000, false);
  WriteCourse(c.StudentFolder(3), "vera", 8000, false);
  servertest::ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  const std::string instructor = InstructorLogin(http);

  const Reply history = http.Get("/api/instructor/decisions?student=1", instructor);
  EXPECT_EQ(200, history.status);
  EXPECT_TRUE(history.Has(
      R"({"changes":[{"from":"$495","key":"price","title":"Цена","to":"$520"}],"label":"ИЮН 96","month":6})"))
      << history.body;
  EXPECT_TRUE(history.Has(R"("student":"Анна")")) << history.body;
  const Reply none = http.Get("/api/instructor/decisions?student=2", instructor);
  EXPECT_TRUE(none.Has(R"("months":[])")) << none.body;
  EXPECT_EQ(404, http.Get("/api/instructor/decisions?student=4", instructor).status);
  EXPECT_EQ(400, http.Get("/api/instructor/decisions?student=../1", instructor).status);
  EXPECT_EQ(401, http.Get("/api/instructor/decisions?student=1").status);

  // Profits 1000, 3000 and 8000: quartiles 2000, 3000 and 5500.
  const Reply report = http.Get("/instructor/report?student=1", instructor);
  EXPECT_EQ(200, report.status);
  for (const char* row : {R"(<tr data-who="q3" class="group"><th>Группа, верхний квартиль</th><td class="n">3 курс.)",
                          R"(data-k="profit">$5,500<)", R"(data-k="profit">$3,000<)", R"(data-k="profit">$2,000<)"})
    EXPECT_TRUE(report.Has(row)) << row;
}

}  // namespace
