// A student (or anyone who reaches the port) trying to spoil the class for the
// others, one attack a test, from 127.0.0.2 (and a few more loopback
// addresses where it takes many): what the attacker gets, and that another
// student at the same time still logs in and plays. Each prints the other
// student's login time and key-to-frame time during the attack.
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "classroom/secrets.h"
#include "tests/classroom/class_fixture.h"
#include "tests/server/server_fixture.h"
#include "tests/support/session_keys.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using namespace classtest;
using Clock = std::chrono::steady_clock;

constexpr char kAttacker[] = "127.0.0.2";

long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

void Send(int fd, const std::string& bytes) {
  if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return;
}

using servertest::ClosedWithin;

struct Connections {
  std::vector<int> fds;
  ~Connections() {
    for (int fd : fds) close(fd);
  }
};

// What another student saw: their login (retried as the page retries) and
// their game's answer to keys.
struct Seen {
  int login = 0;
  long long loginMs = -1;
  bool played = false;
  double keyToFrameMs = -1;  // the median of a few keys
};

std::string Cookie(const Reply& r) { return r.Cookie("velmora_student"); }

Reply LoginAsThePage(const Http& http, const std::string& path, const std::string& body) {
  Reply r;
  for (int attempt = 1; attempt <= 4; ++attempt) {
    r = http.Post(path, body);
    const size_t at = r.head.find("Retry-After: ");
    const int after = at == std::string::npos ? 0 : std::atoi(r.head.c_str() + at + 13);
    if (!(r.status == 503 || (r.status == 429 && after > 0 && after <= 10))) break;
    std::this_thread::sleep_for(std::chrono::seconds(std::max(after, 1)));
  }
  return r;
}

Seen Bystander(const Http& http, const std::string& name, const std::string& password) {
  Seen s;
  const auto t0 = Clock::now();
  Reply r = LoginAsThePage(http, "/api/login", "{\"name\":" + Quote(name) + ",\"password\":" + Quote(password) + "}");
  s.loginMs = Ms(Clock::now() - t0);
  s.login = r.status;
  if (r.status != 200) return s;
  try {
    servertest::Client game(http.port, "default", Cookie(r));
    if (!game.UntilReady(20s)) return s;
    std::vector<double> ms;
    const auto keys = testkit::ScriptKeys("Down Up Down Up Down");
    for (const auto& k : keys) {
      const auto sent = Clock::now();
      game.waiting = false;
      game.SendKeys({k});
      if (!game.UntilReady(10s)) return s;
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    std::sort(ms.begin(), ms.end());
    s.keyToFrameMs = ms[ms.size() / 2];
    s.played = true;
  } catch (const std::exception&) {
  }
  return s;
}

void Report(const char* attack, const Seen& s) {
  std::printf("%s: another student's login %d in %lld ms, key to frame %.2f ms (median of 5)\n", attack, s.login,
              s.loginMs, s.keyToFrameMs);
  EXPECT_EQ(200, s.login) << attack;
  EXPECT_TRUE(s.played) << attack;
}

// A class of three who have chosen their passwords (Мария is the one who
// attacks), and its server.
struct Class {
  ClassDir c;
  std::string codeA = c.AddStudent("Анна"), codeB = c.AddStudent("Борис"), codeM = c.AddStudent("Мария");
  servertest::ServerProcess server{{"--class", c.root()}};
  Http http{server.port()};
  std::string a = FirstLogin(http, "Анна", codeA, "anna-pass-1");
  std::string b = FirstLogin(http, "Борис", codeB, "boris-pass-1");
  std::string m = FirstLogin(http, "Мария", codeM, "maria-pass-1");
  Http attacker{server.port(), kAttacker};
};

constexpr char kUpgrade[] =
    "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";

TEST(ClassAttacks, IdleAndSlowConnectionsFromOneAddressKeepNobodyElseOut) {
  Class t;
  ASSERT_NE("", t.b);
  // Idle connections: past the share of one address they are closed at once,
  // the rest when their headers have not come in a few seconds.
  Connections idle;
  for (int i = 0; i < 200; ++i) idle.fds.push_back(ConnectFrom(t.server.port(), kAttacker));
  ASSERT_EQ(0, std::count(idle.fds.begin(), idle.fds.end(), -1));
  int closedAtOnce = 0;
  for (int fd : idle.fds) closedAtOnce += ClosedWithin(fd, 20ms);
  const Seen during = Bystander(t.http, "Борис", "boris-pass-1");
  Report("200 idle connections from one address", during);
  EXPECT_GE(closedAtOnce, 200 - 16);
  EXPECT_LT(closedAtOnce, 200);
  const auto held = Clock::now();
  int closedLater = 0;
  for (int fd : idle.fds) closedLater += ClosedWithin(fd, 8s);
  EXPECT_EQ(200, closedLater);
  std::printf("the idle connections kept: %d, all closed %lld ms after\n", 200 - closedAtOnce, Ms(Clock::now() - held));

  // A request a byte a second: its headers do not come in time, however
  // steadily the bytes do.
  Connections slow;
  for (int i = 0; i < 16; ++i) slow.fds.push_back(ConnectFrom(t.server.port(), kAttacker));
  const std::string request = "GET /login.html HTTP/1.1\r\nHost: " + t.http.Host() + "\r\nX-Slow: " + std::string(40, 'x');
  const auto start = Clock::now();
  std::vector<bool> closed(slow.fds.size(), false);
  Seen slowDuring;
  std::thread other([&] { slowDuring = Bystander(t.http, "Анна", "anna-pass-1"); });
  for (size_t byte = 0; byte < request.size() && Ms(Clock::now() - start) < 9000; ++byte) {
    for (size_t i = 0; i < slow.fds.size(); ++i)
      if (!closed[i]) {
        Send(slow.fds[i], request.substr(byte, 1));
        closed[i] = ClosedWithin(slow.fds[i], 1ms);
      }
    std::this_thread::sleep_for(1s);
    if (std::all_of(closed.begin(), closed.end(), [](bool c) { return c; })) break;
  }
  other.join();
  for (size_t i = 0; i < slow.fds.size(); ++i) closed[i] = closed[i] || ClosedWithin(slow.fds[i], 100ms);
  const long long slowMs = Ms(Clock::now() - start);
  std::printf("16 requests a byte a second: closed after %lld ms\n", slowMs);
  EXPECT_TRUE(std::all_of(closed.begin(), closed.end(), [](bool c) { return c; }));
  EXPECT_LT(slowMs, 8000);
  Report("16 requests a byte a second from one address", slowDuring);
}

TEST(ClassAttacks, ManyPagesWithOneStudentsCookieAreDropped) {
  Class t;
  ASSERT_NE("", t.m);
  ASSERT_NE("", t.a);
  // Мария opens page after page and reads nothing: a few are let in, each
  // taking the game over from the one before, which is dropped within a
  // second; the rest are refused.
  Connections pages;
  std::string request = "GET /play HTTP/1.1\r\nHost: " + t.http.Host() + "\r\nOrigin: " + t.http.Origin() + "\r\n" +
                        kUpgrade + "Cookie: " + t.m + "\r\n\r\n";
  int upgraded = 0, refused = 0;
  std::vector<int> open;
  for (int i = 0; i < 60; ++i) {
    int fd = ConnectFrom(t.server.port(), kAttacker);
    ASSERT_GE(fd, 0);
    pages.fds.push_back(fd);
    Send(fd, request);
    std::string got;
    ClosedWithin(fd, 200ms, &got);
    if (got.rfind("HTTP/1.1 101", 0) == 0) {
      ++upgraded;
      open.push_back(fd);
    } else if (got.rfind("HTTP/1.1 503", 0) == 0) {
      ++refused;
    }
  }
  const Seen during = Bystander(t.http, "Анна", "anna-pass-1");
  Report("60 pages with one student's cookie", during);
  std::printf("60 pages with one cookie: %d let in (each taking over), %d refused\n", upgraded, refused);
  EXPECT_EQ(60, upgraded + refused);
  EXPECT_GT(refused, 0);
  // All but the newest were dropped, though none of them answered the close.
  std::this_thread::sleep_for(1500ms);
  int stillOpen = 0;
  for (int fd : open) stillOpen += !ClosedWithin(fd, 300ms);
  EXPECT_LE(stillOpen, 1);
}

TEST(ClassAttacks, WrongPasswordsForANameLockNeitherTheOwnerNorTheInstructorOut) {
  Class t;
  ASSERT_NE("", t.a);
  ASSERT_NE("", InstructorLogin(t.http));
  // Five wrong passwords and then one a minute after (here: one more at once),
  // for a student and for the instructor.
  for (const char* path : {"/api/login", "/api/instructor/login"}) {
    const std::string body = path[5] == 'l' ? "{\"name\":\"Анна\",\"password\":\"wrong-guess\"}"
                                            : "{\"password\":\"wrong-guess\"}";
    std::vector<int> statuses;
    for (int i = 0; i < 7; ++i) statuses.push_back(t.attacker.Post(path, body).status);
    EXPECT_EQ(std::vector<int>({401, 401, 401, 401, 401, 429, 429}), statuses) << path;
  }
  // The attacker's address is held for the name, the right password too.
  EXPECT_EQ(429, t.attacker.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}").status);
  // The owner, from the address she logged in from, at once; the instructor too.
  const Seen during = Bystander(t.http, "Анна", "anna-pass-1");
  Report("wrong passwords for her name from another address", during);
  EXPECT_LT(during.loginMs, 2000);
  EXPECT_EQ(200, t.http.Post("/api/instructor/login", "{\"password\":\"" + std::string(kInstructorPassword) + "\"}").status);
  // From an address new to the name: after a wait of a few seconds at most.
  Http elsewhere{t.server.port(), "127.0.0.3"};
  const auto t0 = Clock::now();
  Reply fresh = LoginAsThePage(elsewhere, "/api/login", "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}");
  std::printf("the owner from a new address: %d in %lld ms\n", fresh.status, Ms(Clock::now() - t0));
  EXPECT_EQ(200, fresh.status);
  Http instructorElsewhere{t.server.port(), "127.0.0.4"};
  EXPECT_EQ(200, LoginAsThePage(instructorElsewhere, "/api/instructor/login",
                                "{\"password\":\"" + std::string(kInstructorPassword) + "\"}").status);
}

TEST(ClassAttacks, ALoopOfRefusedLoginsKeepsTheAuditLogSmall) {
  Class t;
  ASSERT_NE("", t.a);
  const int before = std::stoi(Query(t.c.Db(), "SELECT count(*) FROM audit"));
  std::atomic<int> next{0}, refusals{0};
  std::vector<std::thread> pool;
  const auto start = Clock::now();
  constexpr int kThreads = 8;
  for (int th = 0; th < kThreads; ++th)
    pool.emplace_back([&] {
      for (int i = next++; i < 3000 && Clock::now() - start < 20s; i = next++) {
        const int status = t.attacker.Post("/api/login", "{\"name\":\"guess" + std::to_string(i) +
                                                             "\",\"password\":\"wrong-wrong\"}").status;
        if (status != 200) ++refusals;
      }
    });
  const Seen during = Bystander(t.http, "Анна", "anna-pass-1");
  for (auto& th : pool) th.join();
  const long long loopMs = Ms(Clock::now() - start);
  Report("a loop of refused logins", during);
  std::this_thread::sleep_for(2500ms);  // the counts are written a few times a minute
  const int rows = std::stoi(Query(t.c.Db(), "SELECT count(*) FROM audit")) - before;
  const int counted = std::stoi(Query(t.c.Db(), "SELECT sum(count) FROM audit WHERE address = '127.0.0.2'"));
  std::error_code ec;
  const auto size = fs::file_size(t.c.Db(), ec) + fs::file_size(t.c.Db() + "-wal", ec);
  std::printf("%d refused logins in %lld ms: %d audit lines counting %d, class.db and its log %ju bytes\n",
              refusals.load(), loopMs, rows, counted, static_cast<uintmax_t>(size));
  EXPECT_EQ(refusals.load(), counted) << "every refusal counted once";
  // 30 failures (one line each, the names differ), then a line a minute;
  // the attempts already in flight when the address is held (one a thread
  // at the most; a slow build sees them) still count under their names.
  EXPECT_LE(rows, 30 + (kThreads - 1) + 2 * (1 + loopMs / 60000) + 1);
}

// Ends sessions while their game's page is open.
TEST(ClassAttacks, EveryWayASessionEndsClosesItsGame) {
  ClassDir c;
  const std::vector<std::string> names = {"Ева", "Жанна", "Зоя", "Ира", "Анна"};
  std::vector<std::string> codes;
  for (const auto& n : names) codes.push_back(c.AddStudent(n));
  servertest::ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  struct Case {
    const char* how;
    std::function<void(const std::string& cookie, const std::string& name)> end;
  };
  const std::vector<Case> cases = {
      {"logout", [&](const std::string& cookie, const std::string&) {
         EXPECT_EQ(200, http.Post("/api/logout", "{}", cookie).status);
       }},
      {"remove-student", [&](const std::string&, const std::string& name) {
         EXPECT_EQ(0, Command({"remove-student", c.root(), name}).exit);
       }},
      {"reset-code", [&](const std::string&, const std::string& name) {
         EXPECT_EQ(0, Command({"reset-code", c.root(), name}).exit);
       }},
      {"expiry", [&](const std::string& cookie, const std::string&) {
         const std::string token = cookie.substr(cookie.find('=') + 1);
         EXPECT_TRUE(Execute(c.Db(), "UPDATE sessions SET expires = 1 WHERE digest = '" + secrets::TokenDigest(token) + "'"));
       }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].how);
    const std::string cookie = FirstLogin(http, names[i], codes[i], "pass-word-" + std::to_string(i));
    ASSERT_NE("", cookie);
    servertest::Client page(server.port(), "default", cookie);
    ASSERT_TRUE(page.UntilReady(20s));
    const auto t0 = Clock::now();
    cases[i].end(cookie, names[i]);
    stream::Message m;
    while (page.Receive(m, 3s)) {
    }
    const long long ms = Ms(Clock::now() - t0);
    std::printf("%s: the open game's page closed %lld ms after\n", cases[i].how, ms);
    EXPECT_TRUE(page.closed.closed);
    EXPECT_EQ(4003, page.closed.code);
    EXPECT_LT(ms, 1500);
    EXPECT_EQ(401, http.Get("/api/me", cookie).status);
    EXPECT_THROW(servertest::Client(server.port(), "default", cookie), std::exception);
  }
  const std::string last = FirstLogin(http, "Анна", codes[4], "anna-pass-1");
  ASSERT_NE("", last);
  Report("after every way a session ends", Bystander(http, "Анна", "anna-pass-1"));
}

TEST(ClassAttacks, OneCodeUsedAtOnceGivesOneSession) {
  Class t;
  ASSERT_NE("", t.a);
  const std::string code = t.c.AddStudent("Вера");
  std::vector<int> statuses(4);
  std::vector<std::thread> pool;
  for (int i = 0; i < 4; ++i)
    pool.emplace_back([&, i] {
      Http h{t.server.port(), "127.0.4." + std::to_string(i + 1)};
      statuses[i] = h.Post("/api/login", "{\"name\":\"Вера\",\"code\":" + Quote(code) +
                                             ",\"newPassword\":\"vera-pass-" + std::to_string(i) + "\"}").status;
    });
  const Seen during = Bystander(t.http, "Анна", "anna-pass-1");
  for (auto& th : pool) th.join();
  Report("four first logins with one code", during);
  EXPECT_EQ(1, std::count(statuses.begin(), statuses.end(), 200));
  EXPECT_EQ(3, std::count(statuses.begin(), statuses.end(), 409));
  const int winner = static_cast<int>(std::find(statuses.begin(), statuses.end(), 200) - statuses.begin());
  EXPECT_EQ("1\n", Query(t.c.Db(), "SELECT count(*) FROM sessions s JOIN students u ON s.who = u.id WHERE u.name = 'Вера'"));
  ASSERT_LT(winner, 4);
  EXPECT_NE("", Login(t.http, "Вера", "vera-pass-" + std::to_string(winner))) << "the winner's password";
  for (int i = 0; i < 4; ++i)
    if (i != winner) {
      EXPECT_EQ("", Login(t.http, "Вера", "vera-pass-" + std::to_string(i))) << i;
    }
}

// A scripted lock on the class database from beside the server: it cannot
// write while the lock is held.
class DatabaseLock {
 public:
  explicit DatabaseLock(const std::string& db) {
    sqlite3_open_v2(db.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~DatabaseLock() { Release(); }
  bool locked() const { return locked_; }
  void Release() {
    if (db_) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

TEST(ClassAttacks, ALogoutThatCannotBeWrittenSaysSoAndKeepsTrying) {
  Class t;
  ASSERT_NE("", t.a);
  const std::string token = t.a.substr(t.a.find('=') + 1);
  const std::string count = "SELECT count(*) FROM sessions WHERE digest = '" + secrets::TokenDigest(token) + "'";
  DatabaseLock lock(t.c.Db());
  ASSERT_TRUE(lock.locked());
  Reply out = t.http.Post("/api/logout", "{}", t.a);
  EXPECT_EQ(503, out.status) << out.body;
  EXPECT_TRUE(out.Has("could not be recorded")) << out.body;
  EXPECT_EQ(401, t.http.Get("/api/me", t.a).status) << "refused at once all the same";
  lock.Release();
  // Written once the database can be written again.
  const auto until = Clock::now() + 10s;
  while (Query(t.c.Db(), count) != "0\n" && Clock::now() < until) std::this_thread::sleep_for(100ms);
  EXPECT_EQ("0\n", Query(t.c.Db(), count));
  Report("after a logout that could not be written at once", Bystander(t.http, "Борис", "boris-pass-1"));
}

TEST(ClassAttacks, LoginsFromManyAddressesAtOnceLeaveRoomForAStudent) {
  Class t;
  ASSERT_NE("", t.a);
  std::atomic<bool> stop{false};
  std::mutex m;
  std::map<int, int> statuses;
  std::vector<std::thread> pool;
  for (int address = 1; address <= 12; ++address)
    for (int k = 0; k < 3; ++k)
      pool.emplace_back([&, address, k] {
        Http h{t.server.port(), "127.0.5." + std::to_string(address)};
        for (int i = 0; !stop && i < 100; ++i) {
          // Names of their own, so that every attempt is hashed until the address is held.
          const int s = h.Post("/api/login", "{\"name\":\"guess-" + std::to_string(address * 1000 + k * 100 + i) +
                                                 "\",\"password\":\"wrong-wrong\"}").status;
          std::lock_guard<std::mutex> lock(m);
          ++statuses[s];
        }
      });
  std::this_thread::sleep_for(300ms);
  const Seen during = Bystander(t.http, "Анна", "anna-pass-1");
  stop = true;
  for (auto& th : pool) th.join();
  Report("logins from 12 addresses at once", during);
  std::string seen;
  int refused = 0;
  for (auto [s, n] : statuses) {
    seen += std::to_string(s) + " x" + std::to_string(n) + " ";
    refused += s != 200 ? n : 0;
  }
  std::printf("the 12 addresses got: %s\n", seen.c_str());
  EXPECT_EQ(0, statuses.count(200));
  // Every refusal is counted against its address, a full queue's too.
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(std::to_string(refused) + "\n",
            Query(t.c.Db(), "SELECT sum(count) FROM audit WHERE address LIKE '127.0.5.%'"));
}

TEST(ClassAttacks, ALostOrDamagedDatabaseIsRepairedAroundTheFolders) {
  ClassDir c;
  c.AddStudent("Анна");
  c.AddStudent("Борис");
  // The instructor's password is asked for again after a repair.
  const std::string healthy = Query(c.Db(), "SELECT id, name, folder FROM students ORDER BY id");
  Ran refused = Command({"repair", c.root()});
  EXPECT_EQ(1, refused.exit);
  EXPECT_NE(std::string::npos, refused.err.find("healthy")) << refused.err;
  EXPECT_EQ(healthy, Query(c.Db(), "SELECT id, name, folder FROM students ORDER BY id"));

  for (const char* damage : {"lost", "damaged"}) {
    SCOPED_TRACE(damage);
    if (std::string(damage) == "lost") {
      fs::remove(c.Db());
    } else {
      std::ofstream(c.Db(), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    }
    for (const char* part : {"-wal", "-shm"}) fs::remove(c.Db() + part);
    try {
      servertest::ServerProcess server({"--class", c.root()});
      ADD_FAILURE() << "served a class without its database";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find("velmora-server repair")) << e.what();
    }
    Ran r = Command({"repair", c.root()});
    ASSERT_EQ(0, r.exit) << r.err;
    EXPECT_EQ(healthy, Query(c.Db(), "SELECT id, name, folder FROM students ORDER BY id"));
    // Printed as add-student prints: the name, then the code.
    const size_t borisAt = r.out.find("Борис");
    ASSERT_NE(std::string::npos, borisAt) << r.out;
    const std::string code = LastLine(r.out);
    std::string annaOut = r.out.substr(0, borisAt);
    const std::string annaCode = LastLine(annaOut.substr(0, annaOut.rfind("Ученик / Student")));
    EXPECT_EQ(1, Command({"set-instructor-password", c.root()}, std::string(kInstructorPassword) + "\n").exit == 0);
    servertest::ServerProcess server({"--class", c.root()});
    Http http{server.port()};
    ASSERT_NE("", FirstLogin(http, "Борис", code, "boris-pass-1"));
    ASSERT_NE("", FirstLogin(http, "Анна", annaCode, "anna-pass-1"));
    Report("after the repair", Bystander(http, "Анна", "anna-pass-1"));
  }
  EXPECT_TRUE(fs::exists(c.StudentFolder(1) + "/NORMAL.ENV"));
  int kept = 0;
  for (const auto& e : fs::directory_iterator(c.root()))
    kept += e.path().filename().string().rfind("class-damaged-", 0) == 0;
  EXPECT_GE(kept, 1) << "the damaged database is kept";
}

TEST(ClassAttacks, HeadersAndNamesThatPassForOthersAreRefused) {
  Class t;
  ASSERT_NE("", t.a);
  const std::string host = "Host: " + t.http.Host() + "\r\n", origin = "Origin: " + t.http.Origin() + "\r\n";
  const std::string body = "{\"name\":\"Анна\",\"password\":\"anna-pass-1\"}";
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  const Case cases[] = {
      {"two Host headers", host + host + origin + "Content-Type: application/json\r\n", 400},
      {"a Host header and another", host + "Host: evil.example\r\n" + origin + "Content-Type: application/json\r\n", 400},
      {"application/jsonfoo", host + origin + "Content-Type: application/jsonfoo\r\n", 415},
      {"application/json-seq", host + origin + "Content-Type: application/json-seq\r\n", 415},
      {"JSON with a charset", host + origin + "Content-Type: Application/JSON; charset=utf-8\r\n", 200},
  };
  for (const Case& k : cases) {
    Reply r = RawRequest(t.server.port(), "POST /api/login HTTP/1.1\r\n" + k.headers + "Content-Length: " +
                                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
                         kAttacker);
    EXPECT_EQ(k.status, r.status) << k.what << "\n" << r.head;
  }
  for (const char* name : {"Анна\u202E", "Ан\u200Bна", "\u2066Анна\u2069", "Анна\uFEFF", "Ан\u00ADна"}) {
    Ran r = Command({"add-student", t.c.root(), name});
    EXPECT_EQ(1, r.exit) << name;
    EXPECT_NE(std::string::npos, r.err.find("невидимый знак")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("invisible or text-direction")) << r.err;
    EXPECT_EQ(401, t.attacker.Post("/api/login", "{\"name\":" + Quote(name) + ",\"password\":\"anna-pass-1\"}").status);
  }
  EXPECT_EQ("3\n", Query(t.c.Db(), "SELECT count(*) FROM students"));
  Report("headers and names that pass for others", Bystander(t.http, "Борис", "boris-pass-1"));
}

TEST(ClassAttacks, BehindTheProxyTheForwardedAddressIsTheOneCounted) {
  ClassDir c;
  const std::string code = c.AddStudent("Анна");
  servertest::ServerProcess server({"--class", c.root(), "--behind-proxy"});
  Http http{server.port()};
  auto from = [&](const std::string& real, const std::string& source, const std::string& password) {
    Http h{server.port(), source};
    return h.Post("/api/login", "{\"name\":\"Анна\",\"password\":" + Quote(password) + "}", "",
                  real.empty() ? "" : "X-Real-IP: " + real + "\r\n").status;
  };
  ASSERT_NE("", FirstLogin(http, "Анна", code, "anna-pass-1"));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(401, from("10.0.0.5", "127.0.0.1", "wrong-guess"));
  EXPECT_EQ(429, from("10.0.0.5", "127.0.0.1", "anna-pass-1")) << "the guesser's address is held";
  EXPECT_EQ(200, from("10.0.0.6", "127.0.0.1", "anna-pass-1")) << "another address the proxy forwards gets in";
  // Only the proxy on this machine is believed: from elsewhere the header is
  // the caller's own word, and the connection's address is the one counted.
  EXPECT_NE(200, from("10.0.0.99", kAttacker, "wrong-guess-2"));
  const std::string audit = Query(c.Db(), "SELECT address, event FROM audit WHERE ok = 0 ORDER BY id");
  EXPECT_NE(std::string::npos, audit.find("10.0.0.5|login: wrong password")) << audit;
  EXPECT_NE(std::string::npos, audit.find("127.0.0.2|")) << audit;
  EXPECT_EQ(std::string::npos, audit.find("10.0.0.99")) << audit;
  Http twice{server.port()};
  EXPECT_EQ(400, twice.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"x\"}", "",
                            "X-Real-IP: 10.0.0.8\r\nX-Real-IP: 10.0.0.9\r\n").status);
  EXPECT_EQ(400, twice.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"x\"}", "", "X-Real-IP: ../1\r\n").status);
}

}  // namespace
