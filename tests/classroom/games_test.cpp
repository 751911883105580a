// Students' games through the class server: each student reaches only their
// own game and folder, a second tab takes the game over, the class's
// environment is the one every game uses, and games survive a killed game
// process and a killed server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cp866.h"
#include "records/recorder.h"
#include "tests/classroom/class_fixture.h"
#include "tests/classroom/two_students.h"
#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/session_keys.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using namespace classtest;
using servertest::Client;
using servertest::ServerProcess;

std::string Screen(const platform::Page& page) {
  std::string s;
  for (int r = 1; r <= platform::kRows; ++r) s += servertest::Row(page, r) + "\n";
  return s;
}

bool OnMainScreen(const Client& c) { return servertest::PageHas(c.page, "ГЛАВНОЕ МЕНЮ"); }

// From the title a class's student comes straight to a new game as their own
// player: the environment and its question; the main screen of the first month.
bool NewGame(Client& c) {
  return c.Play(testkit::ScriptKeys("Enter Enter Enter"), [&] { return OnMainScreen(c); });
}

// One month on from the main screen, its end-of-month pages closed.
bool NextMonth(Client& c) {
  return c.Play(testkit::ScriptKeys("Home Enter Esc Esc Esc Esc Esc Esc Esc Esc Home"),
                [&] { return OnMainScreen(c); });
}

// From the title: straight to the student's saved game; its main screen.
bool SavedGame(Client& c) {
  return c.Play(testkit::ScriptKeys("Enter"), [&] { return OnMainScreen(c); });
}

// The main screen's second row names the month played.
std::string MonthRow(const Client& c) { return servertest::Row(c.page, 2); }

bool Same(const platform::Page& a, const platform::Page& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

std::string Cwd(pid_t pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}


// Reads until the server closes the page; whether a GameOver came first.
bool UntilClosed(Client& c) {
  stream::Message m;
  while (c.Receive(m, 10s))
    if (m.kind == stream::Kind::kGameOver) {
      c.gameOver = true;
      c.gameOverBody = m.body;
    }
  return c.gameOver;
}

TEST(ClassGames, EachStudentReachesOnlyTheirOwnGameAndFolder) {
  TwoStudents t;
  ASSERT_NE("", t.a);
  ASSERT_NE("", t.b);
  platform::Page pageA, pageB;
  {
    Client a(t.server.port(), "default", t.a);
    Client b(t.server.port(), "default", t.b);
    ASSERT_TRUE(NewGame(a)) << Screen(a.page);
    ASSERT_TRUE(NewGame(b)) << Screen(b.page);
    ASSERT_TRUE(NextMonth(a)) << Screen(a.page);  // Анна a month further than Борис
    pageA = a.page;
    pageB = b.page;
    ASSERT_FALSE(Same(pageA, pageB));
    // Each game runs in its student's own folder.
    auto games = t.server.Games();
    ASSERT_EQ(2u, games.size());
    std::vector<std::string> cwds{Cwd(games[0]), Cwd(games[1])};
    std::sort(cwds.begin(), cwds.end());
    EXPECT_EQ((std::vector<std::string>{t.c.StudentFolder(1), t.c.StudentFolder(2)}), cwds);
  }
  // Back again, each cookie gives its own game, however often it is tried.
  for (int round = 0; round < 2; ++round) {
    Client a(t.server.port(), "default", t.a);
    ASSERT_TRUE(a.UntilReady());
    EXPECT_TRUE(Same(pageA, a.page)) << Screen(a.page);
    Client b(t.server.port(), "default", t.b);
    ASSERT_TRUE(b.UntilReady());
    EXPECT_TRUE(Same(pageB, b.page)) << Screen(b.page);
  }
  EXPECT_EQ(2u, t.server.Games().size());
  // The players' files are where their own games wrote them, each player
  // named as the account is.
  const std::string anna = cp866::FromUtf8("Анна"), boris = cp866::FromUtf8("Борис");
  const std::string rosterA = testkit::ReadFile(t.c.StudentFolder(1) + "/PLAYER.DAT"),
                    rosterB = testkit::ReadFile(t.c.StudentFolder(2) + "/PLAYER.DAT");
  EXPECT_NE(std::string::npos, rosterA.find(anna));
  EXPECT_EQ(std::string::npos, rosterA.find(boris));
  EXPECT_NE(std::string::npos, rosterB.find(boris));
  EXPECT_EQ(std::string::npos, rosterB.find(anna));
}

TEST(ClassGames, ASecondLoginTakesTheGameOverFromTheOlderTab) {
  TwoStudents t;
  const std::string second = Login(t.http, "Анна", "anna-pass-1");
  ASSERT_NE("", second);
  Client older(t.server.port(), "default", t.a);
  ASSERT_TRUE(NewGame(older));
  const pid_t game = t.server.Games().at(0);
  Client newer(t.server.port(), "default", second);
  ASSERT_TRUE(newer.UntilReady());
  EXPECT_TRUE(Same(older.page, newer.page));
  stream::Message m;
  while (older.Receive(m, 5s)) {
  }
  EXPECT_TRUE(older.closed.closed);
  EXPECT_EQ(4001, older.closed.code);  // taken over
  EXPECT_EQ(std::vector<pid_t>{game}, t.server.Games());
  // The newer tab plays on with the same game.
  ASSERT_TRUE(NextMonth(newer));
}

TEST(ClassGames, TheClassEnvironmentIsCopiedInBeforeEveryStart) {
  ClassDir c;
  const std::string code = c.AddStudent("Анна");
  const std::string krizis = testkit::ReadFile(VELMORA_DATA_DIR "/KRIZIS.ENV");
  ASSERT_FALSE(krizis.empty());
  std::ofstream(c.root() + "/MUSTUSE.ENV", std::ios::binary) << krizis;
  ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  const std::string cookie = FirstLogin(http, "Анна", code, "anna-pass-1");
  const std::string mine = c.StudentFolder(1) + "/MUSTUSE.ENV";
  // The student's own copy changed, or gone (as a student's game could do to
  // its own folder): the next start has the class's again.
  std::ofstream(mine, std::ios::binary) << testkit::ReadFile(VELMORA_DATA_DIR "/ROST.ENV");
  {
    Client a(server.port(), "default", cookie);
    ASSERT_TRUE(a.UntilReady());
    EXPECT_EQ(krizis, testkit::ReadFile(mine));
    // The class's seed file, made with the class, goes in with it: one market for all.
    const std::string seeds = testkit::ReadFile(c.root() + "/class.rnd");
    EXPECT_EQ(4u, seeds.size());
    EXPECT_EQ(seeds, testkit::ReadFile(c.StudentFolder(1) + "/class.rnd"));
    // No choice of environment: from the title straight to the main screen.
    ASSERT_TRUE(a.Play(testkit::ScriptKeys("Enter"), [&] { return OnMainScreen(a); }))
        << Screen(a.page);
    ASSERT_TRUE(NextMonth(a));
    kill(server.Games().at(0), SIGKILL);
    UntilClosed(a);
  }
  fs::remove(mine);
  {
    Client a(server.port(), "default", cookie);
    ASSERT_TRUE(a.UntilReady());
    EXPECT_EQ(krizis, testkit::ReadFile(mine));
  }
  // The course record names the class's environment by its own name.
  const std::string instructor = InstructorLogin(http);
  Reply table = http.Get("/api/instructor/class", instructor);
  EXPECT_TRUE(table.Has("\"environment\":\"KRIZIS.ENV\"")) << table.body;
}

// A course of one month with the given profit, recorded in a student's
// folder as the game records it, ended as `how`.
void RecordCourse(const std::string& folder, const char* player, std::time_t started, double profit,
                  course::Status how) {
  GameRecord g{};
  const std::string name = CP(player);
  std::memcpy(g.playerRecord.name, name.data(), name.size());
  g.playerIndex = 1;
  g.startMonth = 4;
  g.endMonth = 30;
  g.baseYear = 1996;
  g.monthCounter = 4;  // the months before the start played
  course::Recorder r;
  r.Begin(folder, g, true, "MUSTUSE.ENV", started);
  g.monthCounter = 5;
  g.netProfit = profit;
  g.revenue = 4 * profit;
  r.MonthDone(g, started + 60);
  ASSERT_NE("", r.Finish(g, how, started + 120));
}

// The exports are a gradebook: every student once (the one who has not
// played too), the course the instructor's rule picks, ranked by the
// instructor's score with finished courses above bankrupt ones, the
// environment by its own name and the files inside the class folder.
TEST(ClassExports, EveryStudentOnceByTheInstructorsScoreAndRule) {
  ClassDir c;
  for (const char* name : {"Анна", "Борис", "Вера"}) c.AddStudent(name);
  const std::string krizis = testkit::ReadFile(VELMORA_DATA_DIR "/KRIZIS.ENV");
  for (int n : {1, 2}) std::ofstream(c.StudentFolder(n) + "/MUSTUSE.ENV", std::ios::binary) << krizis;
  // Анна finished a course, then went bankrupt in a later one with more profit.
  RecordCourse(c.StudentFolder(1), "АННА", 1767612612, 2e6, course::Status::Over);
  RecordCourse(c.StudentFolder(1), "АННА", 1767699012, 5e6, course::Status::Bankrupt);
  RecordCourse(c.StudentFolder(2), "БОРИС", 1767612612, 1e6, course::Status::Over);
  ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  const std::string instructor = InstructorLogin(http);
  auto rows = [&] {
    const Reply csv = http.Get("/instructor/export.csv", instructor);
    EXPECT_EQ(200, csv.status);
    EXPECT_EQ(std::string::npos, csv.body.find(c.root())) << "no server path";
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = csv.body.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(csv.body.substr(at, end - at));
    return lines;
  };
  // The course's figures are the month played, the same on the dashboard,
  // in the course report and in the export.
  Reply table = http.Get("/api/instructor/class", instructor);
  EXPECT_TRUE(table.Has("\"profit\":1000000.0,") && table.Has("\"revenue\":4000000.0,")) << table.body;
  Reply report = http.Get("/instructor/report?student=2", instructor);
  EXPECT_TRUE(report.Has("<th>Прибыль за курс</th><td id=\"sum-profit\">$1,000,000</td>")) << report.body;
  // By default the last course of each, scored by its profit in millions.
  std::vector<std::string> got = rows();
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ(0u, got[1].find("1,Борис,KRIZIS.ENV,")) << got[1];
  EXPECT_NE(std::string::npos, got[1].find(",4000000.00,1000000.00,")) << got[1];
  EXPECT_NE(std::string::npos, got[1].find(",1.00,1,")) << "score 1: " << got[1];
  EXPECT_NE(std::string::npos, got[1].find(",students/s2/courses/")) << got[1];
  EXPECT_EQ(0u, got[2].find("2,Анна,KRIZIS.ENV,")) << got[2];
  EXPECT_NE(std::string::npos, got[2].find(",bankrupt,")) << got[2];
  EXPECT_EQ("3,Вера,,,,none,,,,,,,,,,,", got[3]);

  // The best course by a score that takes 10 points for a bankruptcy.
  Reply set = http.Post("/api/instructor/score",
                        R"({"profit":2,"share":0,"cash":0,"retained":0,"bankrupt":-10,"pick":"best"})",
                        instructor);
  ASSERT_EQ(200, set.status) << set.body;
  got = rows();
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ(0u, got[1].find("1,Анна,")) << got[1];
  EXPECT_NE(std::string::npos, got[1].find(",over,")) << got[1];
  EXPECT_NE(std::string::npos, got[1].find(",4.00,1,")) << "2 points a million: " << got[1];
  EXPECT_EQ(0u, got[2].find("2,Борис,")) << got[2];
  table = http.Get("/api/instructor/class", instructor);
  EXPECT_TRUE(table.Has("\"pick\":\"best\"")) << table.body;
  EXPECT_TRUE(table.Has("\"score\":0.0")) << "Анна's last course: 10 - 10 points: " << table.body;
  // What makes no score is refused and changes nothing.
  for (const char* bad : {R"({"profit":"x","share":0,"cash":0,"retained":0,"bankrupt":0,"pick":"best"})",
                          R"({"profit":1,"share":0,"cash":0,"retained":0,"bankrupt":0,"pick":"worst"})",
                          R"({"profit":1,"share":0,"cash":0,"retained":0,"pick":"last"})"})
    EXPECT_EQ(400, http.Post("/api/instructor/score", bad, instructor).status) << bad;
  EXPECT_TRUE(http.Get("/api/instructor/class", instructor).Has("\"pick\":\"best\""));
}

TEST(ClassFaults, AKilledGameIsToldToThePageAndStartsAgainFromTheLastMonth) {
  TwoStudents t;
  std::string month;
  {
    Client a(t.server.port(), "default", t.a);
    ASSERT_TRUE(NewGame(a));
    ASSERT_TRUE(NextMonth(a));
    month = MonthRow(a);
    // Half-way through the next month's decisions.
    ASSERT_TRUE(a.Play(testkit::ScriptKeys("Down Enter"), [] { return true; }));
    kill(t.server.Games().at(0), SIGKILL);
    EXPECT_TRUE(UntilClosed(a));
    EXPECT_EQ(std::string("\1\x09", 2), a.gameOverBody) << "ended by signal 9";
  }
  Client again(t.server.port(), "default", t.a);
  ASSERT_TRUE(again.UntilReady());
  EXPECT_TRUE(servertest::PageHas(again.page, "Русская версия компьютерной деловой игры")) << Screen(again.page);
  ASSERT_TRUE(SavedGame(again)) << Screen(again.page);
  EXPECT_EQ(month, MonthRow(again));
}

TEST(ClassFaults, AfterTheServerIsKilledStudentsFindTheirGamesAtTheLastMonth) {
  ClassDir c;
  const std::string code = c.AddStudent("Анна");
  std::string month, cookie;
  {
    ServerProcess server({"--class", c.root()});
    Http http{server.port()};
    cookie = FirstLogin(http, "Анна", code, "anna-pass-1");
    Client a(server.port(), "default", cookie);
    ASSERT_TRUE(NewGame(a));
    ASSERT_TRUE(NextMonth(a));
    ASSERT_TRUE(NextMonth(a));
    month = MonthRow(a);
    const auto games = server.Games();
    kill(server.pid(), SIGKILL);
    // Its game sees its socket close and ends on its own.
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (pid_t g : games)
      while (kill(g, 0) == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    for (pid_t g : games) EXPECT_NE(0, kill(g, 0)) << "game " << g << " outlived its server";
  }
  EXPECT_EQ("ok\n", Query(c.Db(), "PRAGMA integrity_check"));
  ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  // The session stored survives; a new login works as well.
  EXPECT_EQ(200, http.Get("/api/me", cookie).status);
  const std::string again = Login(http, "Анна", "anna-pass-1");
  ASSERT_NE("", again);
  Client a(server.port(), "default", again);
  ASSERT_TRUE(SavedGame(a)) << Screen(a.page);
  EXPECT_EQ(month, MonthRow(a));
  EXPECT_EQ("ok\n", Query(c.Db(), "PRAGMA integrity_check"));
}

TEST(ClassFaults, AFullDiskWhileExportingIsSaidAndLosesNothing) {
  TwoStudents t;
  {
    Client a(t.server.port(), "default", t.a);
    ASSERT_TRUE(NewGame(a));
    ASSERT_TRUE(NextMonth(a));
  }
  const std::string instructor = InstructorLogin(t.http);
  ASSERT_EQ(200, t.http.Get("/instructor/export.xlsx", instructor).status);
  // The exports are written in a folder of their own: a small disk there, filled.
  const std::string exports = t.c.root() + "/exports";
  Tmpfs disk(exports, 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk for the exports (" << disk.why() << ")";
  {
    std::ofstream fill(exports + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
  const Picture before = Take(t.c);
  Reply full = t.http.Get("/instructor/export.xlsx", instructor);
  EXPECT_EQ(507, full.status) << full.head;
  EXPECT_TRUE(full.Has("The export could not be written")) << full.body;
  EXPECT_FALSE(full.Has("PK\x03\x04"));
  // The table in CSV needs no disk.
  EXPECT_EQ(200, t.http.Get("/instructor/export.csv", instructor).status);
  // Nothing saved is touched and nothing half-written stays behind.
  EXPECT_EQ("", Unchanged(t.c, before, Take(t.c)));
  EXPECT_EQ("ok\n", Query(t.c.Db(), "PRAGMA integrity_check"));
  // With room again, the export works, and the game plays on.
  fs::remove(exports + "/filler");
  Reply ok = t.http.Get("/instructor/export.xlsx", instructor);
  EXPECT_EQ(200, ok.status);
  EXPECT_EQ(0u, ok.body.rfind("PK\x03\x04", 0));
  EXPECT_TRUE(fs::is_empty(exports));
  Client a(t.server.port(), "default", t.a);
  ASSERT_TRUE(a.UntilReady());
  ASSERT_TRUE(NextMonth(a));
}

TEST(ClassSecurity, BadFramesCloseTheStudentsPageOnlyAndChangeNothing) {
  TwoStudents t;
  {
    Client a(t.server.port(), "default", t.a);
    ASSERT_TRUE(NewGame(a));
  }
  const Picture before = Take(t.c);
  const servertest::BadFrame cases[] = {
      {"text frame", "{\"keys\":[13]}", false, 1003},
      {"not a keys message", std::string("\x01\x00\x00", 3), true, 1002},
      {"cut message", std::string("\x81\x04\x00\x1c\x0d", 5), true, 1002},
      {"oversized frame", std::string(64 * 1024, '\x81'), true, 1009},
  };
  for (const auto& k : cases) {
    Client a(t.server.port(), "default", t.a);
    ASSERT_TRUE(a.UntilReady()) << k.what;
    EXPECT_EQ("", servertest::ClosesWith(a, k)) << k.what;
  }
  // Bytes that are no WebSocket frame at all right after the upgrade (an
  // unmasked frame, then junk).
  const std::string upgrade = "GET /play HTTP/1.1\r\nHost: " + t.http.Host() + "\r\nOrigin: " + t.http.Origin() +
                              "\r\nCookie: " + t.a +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
  Reply junk = RawRequest(t.server.port(), upgrade, std::string("\x82\x03\x81\x01\x00garbage\xff\xff", 14),
                          "127.0.0.1", 10s);
  EXPECT_EQ(101, junk.status);
  // The server says why (a close frame, 1002) and hangs up.
  EXPECT_NE(std::string::npos, junk.body.find("\x88\x02\x03\xea", 0)) << "a close frame, 1002";
  EXPECT_TRUE(junk.body.size() < 64 * 1024);
  // The same game, still at its main screen, and nothing on disk changed.
  Client a(t.server.port(), "default", t.a);
  ASSERT_TRUE(a.UntilReady());
  EXPECT_TRUE(OnMainScreen(a)) << Screen(a.page);
  EXPECT_EQ(1u, t.server.Games().size());
  EXPECT_EQ("", Unchanged(t.c, before, Take(t.c)));
}

}  // namespace
