// The class database as the server uses it: an older database brought to
// this version, pages and keys answered while another process holds its
// lock, and every write that fails said to the person or in the log.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "classroom/class_store.h"
#include "tests/classroom/class_fixture.h"
#include "tests/classroom/two_students.h"
#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace classtest;
using servertest::Client;
using servertest::ServerProcess;

// The tables as the first version of the class database made them.
constexpr const char* kVersion1 = R"(
PRAGMA journal_mode = WAL;
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE students (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  folder TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL DEFAULT '', code_hash TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE sessions (digest TEXT PRIMARY KEY, who INTEGER NOT NULL, created INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE INDEX sessions_who ON sessions (who);
CREATE TABLE audit (id INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  who TEXT NOT NULL, address TEXT NOT NULL, event TEXT NOT NULL, ok INTEGER NOT NULL);
INSERT INTO settings VALUES ('schema', '1'), ('notice', 'kept');
INSERT INTO students (name, name_key, folder) VALUES ('Анна', 'анна', 's1'), ('Борис', 'борис', 's2');
INSERT INTO sessions VALUES ('a', 1, 0, 9999999999), ('b', 2, 0, 9999999999), ('i', 0, 0, 9999999999),
  ('gone', 7, 0, 9999999999);
)";

bool MakeDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

TEST(ClassDatabase, AFirstVersionDatabaseIsBroughtToThisOne) {
  testkit::TempDir tmp;
  const std::string db = tmp.path() + "/class.db";
  ASSERT_TRUE(MakeDatabase(db, kVersion1));
  std::string error;
  auto store = classroom::Store::Open(tmp.path(), false, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ("2\n", Query(db, "PRAGMA user_version"));
  // The sessions know their students now; the one of a student long gone went.
  EXPECT_EQ("a|1|1\nb|2|2\ni|0|\n", Query(db, "SELECT digest, who, student FROM sessions ORDER BY digest"));
  EXPECT_EQ("kept", store->Setting("notice"));
  // A removed student's sessions go with them, in one transaction.
  ASSERT_TRUE(store->RemoveStudent(1, error)) << error;
  EXPECT_EQ("b\ni\n", Query(db, "SELECT digest FROM sessions ORDER BY digest"));
  EXPECT_FALSE(store->ResetCode(1, "hash", error));
  EXPECT_NE(std::string::npos, error.find("no such student")) << error;
  store.reset();
  // Opened again, it is this version already and stays as it is.
  ASSERT_TRUE(classroom::Store::Open(tmp.path(), false, error)) << error;
  EXPECT_EQ("b\ni\n", Query(db, "SELECT digest FROM sessions ORDER BY digest"));
}

TEST(ClassDatabase, ANewerOrForeignDatabaseIsRefusedAndLeftAlone) {
  const struct {
    const char* sql;
    const char* said;
  } cases[] = {
      {"CREATE TABLE t (x); PRAGMA user_version = 9;", "made by a newer velmora-server (version 9)"},
      {"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);", "not a class database of this version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    testkit::TempDir tmp;
    const std::string db = tmp.path() + "/class.db";
    ASSERT_TRUE(MakeDatabase(db, c.sql));
    const std::string before = testkit::ReadFile(db);
    std::string error;
    EXPECT_FALSE(classroom::Store::Open(tmp.path(), false, error));
    EXPECT_NE(std::string::npos, error.find(c.said)) << error;
    EXPECT_EQ(before, testkit::ReadFile(db));
  }
}


TEST(ClassDatabase, PagesAndKeysGoOnWhileAnotherProcessHoldsTheLock) {
  TwoStudents t;
  ASSERT_NE("", t.a);
  ASSERT_NE("", t.b);
  Client game(t.server.port(), "default", t.b);
  ASSERT_TRUE(game.UntilReady());
  // Another process (a backup, sqlite3) holds the write lock for three seconds.
  std::atomic<bool> locked{false}, released{false};
  std::thread holder([&] {
    sqlite3* db = nullptr;
    sqlite3_open(t.c.Db().c_str(), &db);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
      locked = true;
      std::this_thread::sleep_for(3s);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    released = true;
    sqlite3_close(db);
  });
  while (!locked && !released) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(locked);
  // A wrong password: its audit line waits for the lock...
  auto refused = std::async(std::launch::async, [&] {
    return t.http.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"not-it-at-all\"}").status;
  });
  std::this_thread::sleep_for(200ms);
  // ...and meanwhile the other student's page and key are answered.
  EXPECT_EQ(200, t.http.Get("/", t.b).status);
  EXPECT_FALSE(released) << "the page waited for the database's lock";
  game.waiting = false;
  game.SendKeys({platform::Key{platform::scan::kEnter, '\r'}});
  stream::Message m;
  ASSERT_TRUE(game.Receive(m, 10s));
  EXPECT_EQ(stream::Kind::kPage, m.kind);
  EXPECT_FALSE(released) << "the key waited for the database's lock";
  EXPECT_EQ(401, refused.get());
  holder.join();
  EXPECT_EQ("Анна|login: wrong password|0\n",
            Query(t.c.Db(), "SELECT who, event, ok FROM audit WHERE event LIKE '%wrong%'"));
}

TEST(ClassDatabase, AWriteThatFailsIsSaidOrLogged) {
  TwoStudents t;
  ASSERT_NE("", t.a);
  const std::string instructor = InstructorLogin(t.http);
  ASSERT_NE("", instructor);
  // The database refuses one kind of write at a time (as a full disk would).
  const struct {
    const char* kind;
    const char* trigger;  // BEFORE ... ON table
    std::function<Reply()> request;
    int status;
    const char* logged;
  } cases[] = {
      {"audit", "INSERT ON audit",
       [&] { return t.http.Post("/api/login", "{\"name\":\"Анна\",\"password\":\"wrong-wrong\"}"); }, 401,
       "the audit line \"Анна: login: wrong password\" could not be written: the disk is full"},
      {"new session", "INSERT ON sessions",
       [&] { return t.http.Post("/api/login", "{\"name\":\"Борис\",\"password\":\"boris-pass-1\"}"); }, 503,
       "a login could not be stored: the disk is full"},
      {"session's end", "DELETE ON sessions", [&] { return t.http.Post("/api/logout", "{}", t.a); }, 503,
       "a logout could not be stored: the disk is full"},
      {"setting", "INSERT ON settings",
       [&] { return t.http.Post("/api/instructor/message", "{\"text\":\"hello\"}", instructor); }, 500,
       "the message to the class could not be stored: the disk is full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(Execute(t.c.Db(), std::string("CREATE TRIGGER refused BEFORE ") + c.trigger +
                                      " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    EXPECT_EQ(c.status, c.request().status);
    EXPECT_TRUE(t.server.WaitForLog(c.logged, 2s)) << t.server.Log();
    ASSERT_TRUE(Execute(t.c.Db(), "DROP TRIGGER refused"));
  }
  // The logout that could not be written is refused at once all the same,
  // and its end written once it can be.
  EXPECT_EQ(401, t.http.Get("/api/me", t.a).status);
}

}  // namespace
