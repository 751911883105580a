// What the class tests share: a class folder made with the real commands, the
// server serving it, plain HTTP with cookies (no WebSocket library here, so
// that only the tests that play compile it), logins, and a picture of the
// class folder to tell whether a refused request changed anything.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"

namespace classtest {

struct Ran {
  int exit = -1;
  std::string out, err;
};
// Runs velmora-server with these arguments and `input` on standard input.
Ran Command(const std::vector<std::string>& args, const std::string& input = "");
std::string LastLine(const std::string& text);

struct Reply {
  int status = 0;
  std::string head, body;
  // "name=value" of the Set-Cookie called `name`, or "".
  std::string Cookie(const std::string& name) const;
  bool Has(const std::string& text) const { return (head + body).find(text) != std::string::npos; }
};

// A TCP connection to 127.0.0.1:port from `source` (a 127.x.y.z address), or -1.
int ConnectFrom(unsigned short port, const std::string& source);

// One HTTP request on a fresh connection to 127.0.0.1:port, from `source` (any
// 127.x.y.z address: the server tells callers apart by it). The reply is read
// until the server closes, for at most `limit`.
Reply RawRequest(unsigned short port, const std::string& request, const std::string& source = "127.0.0.1",
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
// The same, sending `then` once the reply's head has come (bytes after a
// WebSocket upgrade).
Reply RawRequest(unsigned short port, const std::string& request, const std::string& then,
                 const std::string& source, std::chrono::milliseconds limit);

// Requests as this server's own pages make them (Host and Origin its own).
struct Http {
  unsigned short port;
  std::string source = "127.0.0.1";
  std::string Host() const { return "127.0.0.1:" + std::to_string(port); }
  std::string Origin() const { return "http://" + Host(); }
  Reply Get(const std::string& target, const std::string& cookie = "") const;
  Reply Post(const std::string& target, const std::string& json, const std::string& cookie = "",
             const std::string& extraHeaders = "") const;
  // A request with these raw header lines (each ending in \r\n) and body.
  Reply Send(const std::string& method, const std::string& target, const std::string& headers,
             const std::string& body = "") const;
};

// A JSON string literal.
std::string Quote(const std::string& text);

inline constexpr char kInstructorPassword[] = "teacher-secret-42";

// A class folder in a temporary folder, made with velmora-server init and
// set-instructor-password.
class ClassDir {
 public:
  ClassDir();
  const std::string& root() const { return root_; }
  const std::string& tmp() const { return tmp_.path(); }
  // add-student; the one-time code (its last line of output).
  std::string AddStudent(const std::string& name);
  // The student's data folder (students/sN for the Nth added).
  std::string StudentFolder(int n) const { return root_ + "/students/s" + std::to_string(n); }
  std::string Db() const { return root_ + "/class.db"; }

 private:
  testkit::TempDir tmp_;
  std::string root_;
};

// Logins through the API; the cookie ("name=value") or "" when refused.
std::string FirstLogin(const Http& http, const std::string& name, const std::string& code,
                       const std::string& newPassword);
std::string Login(const Http& http, const std::string& name, const std::string& password);
std::string InstructorLogin(const Http& http);

// One SQL query on the class database, opened read-only: each row's columns
// joined by '|', rows by '\n'.
std::string Query(const std::string& db, const std::string& sql);

// Runs SQL that changes the class database (beside the running server, as
// the class commands do); false with the message on stderr.
bool Execute(const std::string& db, const std::string& sql);

// The class folder as a refused request must leave it. Files: path, size and
// digest of every file, except the database's own files (class.db and its
// -wal/-shm), whose bytes SQLite rewrites on its own. The database instead by
// its rows: students, sessions and settings whole; of the audit log only the
// lines that stood before (later lines may only be refusals, see Unchanged).
struct Picture {
  std::map<std::string, std::string> files;
  std::string rows;
  std::string audit;
  int lastAudit = 0;  // the audit log's last line's id
};
Picture Take(const ClassDir& c);
// An empty string when `after` is `before` but for new audit lines that all
// record refusals (ok = 0); else what differs.
std::string Unchanged(const ClassDir& c, const Picture& before, const Picture& after);

// A small tmpfs mounted over a folder while it lives (when the test may
// mount: root, and a kernel that lets it); unmounted when it goes.
class Tmpfs {
 public:
  Tmpfs(const std::string& at, size_t bytes);
  ~Tmpfs();
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  bool ReadOnly();

 private:
  std::string at_, why_;
  bool mounted_ = false;
};

// Whether `text` occurs anywhere in the files under `folder` (bytes as they are).
bool FoundInFiles(const std::string& folder, const std::string& text);

}  // namespace classtest
