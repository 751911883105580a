// The class commands and the accounts they make, with the server's logins:
// codes used once, passwords chosen at the first login, codes reset, students
// removed, nothing secret kept in clear, every login in the audit log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "classroom/secrets.h"
#include "tests/classroom/class_fixture.h"
#include "tests/server/server_fixture.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace classtest;

const std::regex kCodeForm("[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}");

TEST(ClassCommands, InitRefusesAFolderInUse) {
  testkit::TempDir tmp;
  const std::string used = tmp.path() + "/used", file = tmp.path() + "/file", cls = tmp.path() + "/class";
  fs::create_directory(used);
  tmp.Write("used/notes.txt", "mine");
  tmp.Write("file", "mine");
  ASSERT_EQ(0, Command({"init", cls}).exit);
  const std::string db = testkit::ReadFile(cls + "/class.db");
  for (const std::string& target : {used, file, cls}) {
    SCOPED_TRACE(target);
    Ran r = Command({"init", target});
    EXPECT_EQ(1, r.exit);
    EXPECT_NE(std::string::npos, r.err.find("is not an empty folder")) << r.err;
  }
  EXPECT_EQ("mine", tmp.Read("used/notes.txt"));
  EXPECT_FALSE(fs::exists(used + "/class.db"));
  EXPECT_EQ("mine", tmp.Read("file"));
  EXPECT_EQ(db, testkit::ReadFile(cls + "/class.db"));
  // An empty folder may become a class.
  fs::create_directory(tmp.path() + "/empty");
  EXPECT_EQ(0, Command({"init", tmp.path() + "/empty"}).exit);
}

TEST(ClassCommands, AddStudentPrintsTheCodeLastAndRefusesBadNames) {
  ClassDir c;
  Ran first = Command({"add-student", c.root(), "Анна Смирнова"});
  ASSERT_EQ(0, first.exit) << first.err;
  EXPECT_TRUE(std::regex_match(LastLine(first.out), kCodeForm)) << first.out;
  EXPECT_TRUE(fs::exists(c.StudentFolder(1) + "/NORMAL.ENV"));  // a data folder as the launcher makes
  // The folder is named by the row, never by the name.
  EXPECT_NE("", c.AddStudent("../../outside"));
  EXPECT_TRUE(fs::is_directory(c.StudentFolder(2)));
  EXPECT_FALSE(fs::exists(c.tmp() + "/outside"));
  EXPECT_FALSE(fs::exists(c.root() + "/outside"));

  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"the same name", "Анна Смирнова"},
      {"the same name in other letters", "  аННА сМИРНОВА "},
      {"empty", ""},
      {"only spaces", "   "},
      {"41 characters", std::string(41, 'x')},
      {"a tab", "Анна\tСмирнова"},
      {"a line break", "Анна\nСмирнова"},
      {"an escape", "Анна\x1b[2J"},
      {"not UTF-8", "\xff\xfe"},
  };
  const size_t folders = std::distance(fs::directory_iterator(c.root() + "/students"), {});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ran r = Command({"add-student", c.root(), k.name});
    EXPECT_EQ(1, r.exit);
    EXPECT_FALSE(std::regex_search(r.out, kCodeForm)) << r.out;
  }
  EXPECT_EQ(folders, static_cast<size_t>(std::distance(fs::directory_iterator(c.root() + "/students"), {})));
  EXPECT_EQ("2\n", Query(c.Db(), "SELECT count(*) FROM students"));
  // Commands on a folder that is no class say so.
  Ran none = Command({"add-student", c.tmp(), "Борис"});
  EXPECT_EQ(1, none.exit);
  EXPECT_NE(std::string::npos, none.err.find("velmora-server init")) << none.err;
}

TEST(ClassCommands, TheInstructorsPasswordComesOnlyFromStandardInput) {
  ClassDir c;
  const std::string hash = Query(c.Db(), "SELECT value FROM settings WHERE key = 'instructor_password'");
  ASSERT_EQ(0u, hash.rfind("$argon2id$", 0)) << hash;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int exit;
  };
  const Case cases[] = {
      {"the password as an argument", {"set-instructor-password", c.root(), "argv-password-1"}, "", 2},
      {"an argument besides stdin", {"set-instructor-password", c.root(), "x"}, "stdin-password-1\n", 2},
      {"nothing on stdin", {"set-instructor-password", c.root()}, "", 1},
      {"too short", {"set-instructor-password", c.root()}, "short\n", 1},
      {"too long", {"set-instructor-password", c.root()}, std::string(129, 'p') + "\n", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(k.exit, Command(k.args, k.input).exit);
    EXPECT_EQ(hash, Query(c.Db(), "SELECT value FROM settings WHERE key = 'instructor_password'"));
  }
  EXPECT_EQ(0, Command({"set-instructor-password", c.root()}, "another-password-7\r\n").exit);
  const std::string now = Query(c.Db(), "SELECT value FROM settings WHERE key = 'instructor_password'");
  EXPECT_NE(hash, now);
  EXPECT_FALSE(FoundInFiles(c.root(), "another-password-7"));

  servertest::ServerProcess server({"--class", c.root()});
  Http http{server.port()};
  EXPECT_EQ("", InstructorLogin(http));  // the old one no longer works
  EXPECT_EQ(200, http.Post("/api/instructor/login", "{\"password\":\"another-password-7\"}").status);
}

TEST(ClassAccounts, CodeOncePasswordAfterResetAndRemoval) {
  ClassDir c;
  const std::string code = c.AddStudent("Анна");
  const std::string codeB = c.AddStudent("Борис");
  servertest::ServerProcess server({"--class", c.root()});
  Http http{server.port()};

  // The first login: the code, and a password of at least 8 characters.
  EXPECT_EQ(401, http.Post("/api/login", "{\"name\":\"Анна\",\"code\":\"AAAA-BBBB-CCCC\",\"newPassword\":\"anna-pass-1\"}").status);
  EXPECT_EQ(400, http.Post("/api/login", "{\"name\":\"Анна\",\"code\":" + Quote(code) + ",\"newPassword\":\"short\"}").status);
  Reply first = http.Post("/api/login", "{\"name\":\"анна\",\"code\":" + Quote(" " + code + " ") +
                                            ",\"newPassword\":\"anna-pass-1\"}");
  ASSERT_EQ(200, first.status) << first.body;
  EXPECT_TRUE(first.Has("Set-Cookie: velmora_student=")) << first.head;
  EXPECT_TRUE(first.Has("; Path=/; HttpOnly; SameSite=Strict; Max-Age=")) << first.head;
  EXPECT_FALSE(first.Has("Secure")) << "not behind a TLS proxy";
  const std::string cookie = first.Cookie("velmora_student");
  EXPECT_TRUE(http.Get("/api/me", cookie).Has("\"name\":\"Анна\""));
  // The code is used up; the password works, a wrong one does not.
  EXPECT_EQ("", FirstLogin(http, "Анна", code, "anna-pass-2"));
  EXPECT_EQ("", Login(http, "Анна", "anna-pass-2"));
  const std::string again = Login(http, "Анна", "anna-pass-1");
  ASSERT_NE("", again);
  EXPECT_NE(cookie, again);
  // Each session is kept as its token's digest only.
  for (const std::string& k : {cookie, again}) {
    const std::string token = k.substr(k.find('=') + 1);
    EXPECT_EQ("1\n", Query(c.Db(), "SELECT count(*) FROM sessions WHERE digest = '" +
                                       secrets::TokenDigest(token) + "'"));
    EXPECT_FALSE(FoundInFiles(c.root(), token));
  }

  // A new code ends the password and every session (another student, so
  // that these failures do not reach the limit of attempts for one name).
  const std::string borisCookie = FirstLogin(http, "Борис", codeB, "boris-pass-1");
  ASSERT_NE("", borisCookie);
  Ran reset = Command({"reset-code", c.root(), "Борис"});
  ASSERT_EQ(0, reset.exit) << reset.err;
  const std::string codeB2 = LastLine(reset.out);
  EXPECT_TRUE(std::regex_match(codeB2, kCodeForm));
  EXPECT_EQ(401, http.Get("/api/me", borisCookie).status);
  EXPECT_EQ("", Login(http, "Борис", "boris-pass-1"));
  EXPECT_EQ("", FirstLogin(http, "Борис", codeB, "boris-pass-2"));
  const std::string afterReset = FirstLogin(http, "Борис", codeB2, "boris-pass-2");
  ASSERT_NE("", afterReset);
  EXPECT_EQ(200, http.Get("/api/me", cookie).status) << "another student's session stays";

  // Removed: no login and no session, the folder kept.
  Ran removed = Command({"remove-student", c.root(), "Борис"});
  ASSERT_EQ(0, removed.exit) << removed.err;
  EXPECT_EQ(401, http.Get("/api/me", afterReset).status);
  EXPECT_EQ("", Login(http, "Борис", "boris-pass-2"));
  EXPECT_TRUE(fs::exists(c.StudentFolder(2) + "/NORMAL.ENV"));
  EXPECT_EQ(1, Command({"remove-student", c.root(), "Борис"}).exit);
  EXPECT_EQ(1, Command({"reset-code", c.root(), "Никто"}).exit);

  // Nothing secret in clear anywhere in the class folder (class.db, its WAL
  // and every student's folder).
  for (const std::string& secret : {code, codeB, codeB2, std::string("anna-pass-1"),
                                    std::string("boris-pass-2"), std::string(kInstructorPassword)})
    EXPECT_FALSE(FoundInFiles(c.root(), secret)) << secret;
  EXPECT_EQ("Анна|$argon2id$|\n",
            Query(c.Db(), "SELECT name, substr(password_hash, 1, 10), code_hash FROM students"));

  // The audit log has the logins, the failures and the refusals.
  const std::string audit = Query(c.Db(), "SELECT who, event, ok FROM audit ORDER BY id");
  // (who is the name as it was typed)
  for (const char* line : {"Анна|first login: wrong code|0", "анна|first login: password chosen|1",
                           "Анна|login: wrong password|0", "Анна|login|1", "Борис|login: wrong password|0"})
    EXPECT_NE(std::string::npos, audit.find(line)) << line << "\n" << audit;
  EXPECT_EQ(std::string::npos, audit.find("anna-pass")) << audit;
}

}  // namespace
