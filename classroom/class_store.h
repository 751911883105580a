// A class's accounts in its folder's SQLite database (class.db): the students
// with their access codes and passwords (as password hashes only), the
// instructor's password hash, the sessions (as token digests only), a few
// settings and the log of logins. One connection, used from one thread; the
// server keeps several (one writer, a few readers: in WAL mode readers never
// wait for a writer). Reads that find nothing because the database failed
// say so in LastError().
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace classroom {

// The database's file in the class folder.
constexpr char kDatabaseName[] = "class.db";
// Who a session belongs to when it is not a student.
constexpr int64_t kInstructor = 0;

struct Student {
  int64_t id = 0;
  std::string name;    // as the instructor typed it (UTF-8)
  std::string folder;  // the data folder's name under students/
  std::string passwordHash, codeHash;  // either may be empty
};

enum class CodeUse { Used, AlreadyUsed, Failed };

class Store {
 public:
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the class's database; `create` makes a new one (the file must not
  // exist). Null with the reason when it cannot.
  // An older database is brought to this version first (in one transaction).
  static std::unique_ptr<Store> Open(const std::string& classFolder, bool create, std::string& error);
  // Another connection to the same database, for another thread.
  std::unique_ptr<Store> Another(std::string& error) const;
  // The reason the last read found nothing because it failed ("" when it did not).
  const std::string& LastError() const { return error_; }

  bool AddStudent(const std::string& name, const std::string& codeHash, Student& out, std::string& error);
  // A new code; the student's password and sessions are gone. Each change of
  // more than one step is one transaction.
  bool ResetCode(int64_t id, const std::string& codeHash, std::string& error);
  bool RemoveStudent(int64_t id, std::string& error);
  // The code `codeHash` (as it was checked) is used up and the student's
  // password set, if the code is still the student's; their earlier sessions end.
  CodeUse UseCode(int64_t id, const std::string& codeHash, const std::string& passwordHash,
                  std::string& error);
  // A student as they were (rebuilding a lost database): the row's id names
  // their folder, as it did.
  bool RestoreStudent(int64_t id, const std::string& name, const std::string& codeHash, std::string& error);
  std::optional<Student> FindStudent(const std::string& name);
  std::optional<Student> StudentById(int64_t id);
  std::vector<Student> Students();

  bool SetSetting(const std::string& key, const std::string& value, std::string& error);
  std::string Setting(const std::string& key);

  // A new session for `who` lasting `seconds`: the token for the cookie, or
  // empty (and why in `error`) when it could not be stored.
  std::string NewSession(int64_t who, std::time_t now, int seconds, std::string& error);
  // Whose session the token is, if it is one and has not expired.
  std::optional<int64_t> SessionOwner(const std::string& token, std::time_t now);
  bool EndSession(const std::string& token, std::string& error);
  bool EndSessionsOf(int64_t who, std::string& error);
  // Ends the session of this digest (as Player::session names it).
  bool EndSessionByDigest(const std::string& digest, std::string& error);
  // The digests of the sessions in force at `now`; false when they cannot be read.
  bool LiveSessions(std::time_t now, std::unordered_set<std::string>& out);

  // One line of the log of logins.
  bool Audit(const std::string& who, const std::string& address, const std::string& event, bool ok,
             std::string& error);

  // A line standing for `count` events alike: its id, or 0 when it could not be written.
  int64_t AuditRow(const std::string& who, const std::string& address, const std::string& event, bool ok,
                   int count, std::string& error);
  bool SetAuditCount(int64_t id, int count, std::string& error);
  // Keeps the last `keepRows` lines, none older than `keepDays`.
  void PruneAudit(int64_t keepRows, int keepDays);

  // `steps` in one transaction: all of them, or (when one is false) none.
  bool Transaction(const std::function<bool(std::string& error)>& steps, std::string& error);
  // Moves the write-ahead log into the database and shortens it (at the end).
  bool Checkpoint(std::string& error);

 private:
  Store(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  static sqlite3* Connect(const std::string& path, std::string& error);
  bool Exec(const char* sql, std::string& error);
  bool Migrate(std::string& error);
  sqlite3* db_;
  std::string path_;
  std::string error_;
};

// A student's key, "s" and the row's id: the name of their data folder and of
// their game on the server (never their name, which may be anything).
std::string StudentKey(int64_t id);

// The key a name is found by: spaces at either end dropped, Latin and
// Cyrillic letters in lower case.
std::string NameKey(const std::string& name);
// Whether a name may be a student's: 1 to 40 characters of valid UTF-8 with
// no control, invisible or text-direction characters.
bool ValidName(const std::string& name, std::string& why);
// Whether a text is valid UTF-8 of at most `maxPoints` characters with no
// control characters (one line).
bool ValidText(const std::string& text, size_t maxPoints, std::string& why);

}  // namespace classroom
