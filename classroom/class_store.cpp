/*
 * Keeps a class's students, sessions, settings and audit lines in one SQLite database. Open makes
 * the file or checks an existing one, Connect gives each connection its settings, and Migrate
 * raises an older database before it is used. After that, queries go through a Statement that is
 * prepared, bound in order and stepped, while changes that must hold together run inside
 * Transaction. Writing methods report failure through their error argument. The lookups clear
 * error_ first and set it when SQLite fails, so an empty result with an empty error_ means there
 * was nothing to find.
 */
#include "classroom/class_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "classroom/secrets.h"
#include "platform/cp866.h"
#include "platform/utf8.h"

namespace classroom {
namespace {

// The database's version, in PRAGMA user_version. Version 1 kept it in
// settings ('schema') and had no foreign key from a session to its student.
constexpr int kSchemaVersion = 2;
// How long a writer waits for another (a command beside the running server,
// a backup); only the server's database thread and the commands wait so.
constexpr int kBusyMilliseconds = 5000;
// The write-ahead log is moved into the database once it holds this many
// pages (of 4 KiB) and cut back to kWalLimit bytes after: a busy class's log
// stays small and readers find their pages soon.
constexpr int kCheckpointPages = 256;
// 1 << 20 is 1,048,576 bytes, the same size as 256 pages of 4 KiB, so the log is cut back to about
// the size at which a checkpoint starts.
constexpr int kWalLimit = 1 << 20;

// WAL mode is stored in the database file, so Connect need not set it again. AUTOINCREMENT never
// gives a removed student's id to a new one, which matters because the folder is named after the
// id. In sessions, student repeats who for a student and is NULL for the instructor, who has no
// row to refer to. The user_version at the end must equal kSchemaVersion, or Migrate will not
// accept the database.
constexpr const char* kSchema = R"(
PRAGMA journal_mode = WAL;
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE students (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  folder TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  code_hash TEXT NOT NULL DEFAULT '',
  created TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE sessions (
  digest TEXT PRIMARY KEY,
  who INTEGER NOT NULL,
  created INTEGER NOT NULL,
  expires INTEGER NOT NULL,
  student INTEGER REFERENCES students (id) ON DELETE CASCADE);
CREATE INDEX sessions_who ON sessions (who);
CREATE INDEX sessions_student ON sessions (student);
CREATE TABLE audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  who TEXT NOT NULL,
  address TEXT NOT NULL,
  event TEXT NOT NULL,
  ok INTEGER NOT NULL,
  count INTEGER NOT NULL DEFAULT 1);
PRAGMA user_version = 2;
)";

// From version 1: a student's sessions go with the student.
constexpr const char* kFromVersion1 = R"(
ALTER TABLE sessions ADD COLUMN student INTEGER REFERENCES students (id) ON DELETE CASCADE;
DELETE FROM sessions WHERE who != 0 AND who NOT IN (SELECT id FROM students);
UPDATE sessions SET student = who WHERE who != 0;
CREATE INDEX sessions_student ON sessions (student);
DELETE FROM settings WHERE key = 'schema';
PRAGMA user_version = 2;
)";

// A prepared statement that finalises itself.
class Statement {
 public:
  // A failed preparation leaves s_ null: binding then does nothing and Step returns SQLITE_ERROR.
  // Callers can therefore chain the calls and check only the last result.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s_);
      s_ = nullptr;
    }
  }
  Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
  ~Statement() { sqlite3_finalize(s_); }
  // Migrate uses this to try a query on a table that may not exist.
  bool ok() const { return s_ != nullptr; }
  // Why the last step (or the preparation) failed.
  std::string Why() const { return sqlite3_errmsg(db_); }
  // Each Bind fills the next question mark, counted from 1, so calls must follow the order of the
  // placeholders in the SQL.
  Statement& Bind(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes: callers pass temporaries such as
    // NameKey(name), which are gone before a later Step.
    if (s_) sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int64_t v) {
    if (s_) sqlite3_bind_int64(s_, ++n_, v);
    return *this;
  }
  Statement& BindNull() {
    if (s_) sqlite3_bind_null(s_, ++n_);
    return *this;
  }
  // One step that must finish the statement: true when it did.
  bool Done(std::string& error) {
    if (Step() == SQLITE_DONE) return true;
    error = Why();
    return false;
  }
  int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // Columns count from 0, unlike parameters. The text is copied because SQLite's pointer lasts
  // only until the next step or finalise; a NULL column reads as an empty string.
  std::string Text(int col) const {
    const unsigned char* t = sqlite3_column_text(s_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s_, col)) : "";
  }
  int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  // Number of the last parameter bound; nothing sets it back, so a Statement is bound once.
  int n_ = 0;
};

// Valid only after a step that returned SQLITE_ROW. It reads by position, so the SELECTs below and
// this list must change together.
Student StudentAt(const Statement& s) {
  return Student{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)};
}

// The columns StudentAt reads, in its order.
constexpr const char* kStudentByName =
    "SELECT id, name, folder, password_hash, code_hash FROM students WHERE name_key = ?";
constexpr const char* kStudentById =
    "SELECT id, name, folder, password_hash, code_hash FROM students WHERE id = ?";
constexpr const char* kAllStudents =
    "SELECT id, name, folder, password_hash, code_hash FROM students ORDER BY id";

// Appends a Unicode code point's lower-case form for Latin and Cyrillic letters.
void AppendLower(std::string& out, char32_t c) {
  // Latin A-Z and Cyrillic А-Я lie 32 below their small letters (U+0410 becomes U+0430). Ё is
  // U+0401 and ё is U+0451, outside that pattern, so it has its own case. Other characters pass
  // unchanged.
  if (c >= U'A' && c <= U'Z') c += 32;
  else if (c >= U'А' && c <= U'Я') c += 32;
  else if (c == U'Ё') c = U'ё';
  cp866::AppendUtf8(out, c);
}

}  // namespace

// Student 7 gets "s7". AddStudent and RestoreStudent both store this as the folder, so changing
// the form would part existing students from the folders recorded for them.
std::string StudentKey(int64_t id) {
  std::string key(1, 's');
  return key += std::to_string(id);
}

// The form in which names are compared: " Анна " and "анна" give the same key, while spaces inside
// a name stay. The keys are stored in name_key, so a change to this folding needs the stored keys
// computed again. Text that is not UTF-8 comes back as it is.
std::string NameKey(const std::string& name) {
  std::u32string cs;
  if (!utf8::Decode(name, cs)) return name;
  // A name of spaces alone ends with a equal to b and gives an empty key, which ValidName relies
  // on.
  size_t a = 0, b = cs.size();
  while (a < b && cs[a] == U' ') ++a;
  while (b > a && cs[b - 1] == U' ') --b;
  std::string out;
  for (size_t i = a; i < b; ++i) AppendLower(out, cs[i]);
  return out;
}

// Empty text passes; ValidName refuses it by its own test. The argument why is written only on
// failure.
bool ValidText(const std::string& text, size_t maxPoints, std::string& why) {
  std::u32string cs;
  if (!utf8::Decode(text, cs)) {
    why = "not valid UTF-8";
    return false;
  }
  // The limit counts code points, not bytes: 40 Cyrillic letters take 80 bytes and still fit a
  // limit of 40.
  if (cs.size() > maxPoints) {
    why = "longer than " + std::to_string(maxPoints) + " characters";
    return false;
  }
  // Refuses tabs and line breaks too, as well as the Unicode line and paragraph separators U+2028
  // and U+2029.
  for (char32_t c : cs)
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) {
      why = "control characters";
      return false;
    }
  return true;
}

namespace {
// Characters that change the direction of the text after them, or show as
// nothing: in a name they would let one name pass for another.
bool Hidden(char32_t c) {
  struct Range {
    char32_t from, to;
  };
  // Both ends of a range are included, so a single code point is written twice.
  static constexpr Range kHidden[] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},
      {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF},
  };
  for (const Range& r : kHidden)
    if (c >= r.from && c <= r.to) return true;
  return false;
}
}  // namespace

// The length is checked before trimming, so 40 letters with a space after them count as 41 and are
// refused.
bool ValidName(const std::string& name, std::string& why) {
  if (!ValidText(name, 40, why)) {
    why = "в имени от 1 до 40 знаков текста / a name has 1 to 40 characters of text: " + why;
    return false;
  }
  if (NameKey(name).empty()) {
    why = "в имени от 1 до 40 знаков / a name has 1 to 40 characters";
    return false;
  }
  std::u32string cs;
  // The result needs no check: ValidText has already decoded the same bytes.
  utf8::Decode(name, cs);
  for (char32_t c : cs)
    if (Hidden(c)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      why = std::string("в имени невидимый знак или знак направления письма / a name may not hold an "
                        "invisible or text-direction character: ") + code;
      return false;
    }
  return true;
}

// sqlite3_close refuses while a statement is still open, so each Statement must end before its
// Store does; here they are all locals of the methods.
Store::~Store() { sqlite3_close(db_); }

// Runs one or more statements separated by semicolons and stops at the first that fails, leaving
// the earlier ones done unless a transaction surrounds them. SQLite allocates the message, so it
// is released with sqlite3_free.
bool Store::Exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

// A connection with the settings every one of them uses: a server's
// durability (WAL, synced at checkpoints), foreign keys, the checkpoint policy.
sqlite3* Store::Connect(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database. A
  // symbolic link is refused as well.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
      SQLITE_OK) {
    error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a connection even when opening fails. It holds the error message,
    // so it is closed only after that has been read.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  // These settings belong to the connection and are not kept in the file, so each new connection
  // has to set them again.
  const std::string pragmas = "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; "
                              "PRAGMA journal_size_limit = " + std::to_string(kWalLimit) + ";";
  char* message = nullptr;
  if (sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_wal_autocheckpoint(db, kCheckpointPages) != SQLITE_OK) {
    error = "cannot use " + path + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

std::unique_ptr<Store> Store::Open(const std::string& classFolder, bool create, std::string& error) {
  const std::string path = classFolder + "/" + kDatabaseName;
  if (create) {
    // Made here, readable by the owner only: it holds the hashes.
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes this fail when the file is there already, so creating a class cannot overwrite
    // an existing database.
    if (fd < 0) {
      error = "не создать / cannot create " + path;
      return nullptr;
    }
    // The file stays empty: SQLite takes an empty file as a new database, which kSchema then
    // fills.
    close(fd);
  } else if (access(path.c_str(), F_OK) != 0) {
    error = "нет базы класса / " + path + " is missing: is " + classFolder +
            " a class folder (velmora-server init)? If it was lost: velmora-server repair " + classFolder;
    return nullptr;
  } else if (access(classFolder.c_str(), W_OK) != 0 || access(path.c_str(), W_OK) != 0) {
    // Said before SQLite tries, which would only find it cannot read the
    // database (its journal is made beside it).
    error = "папка класса только для чтения / the class folder " + classFolder + " is read-only (" + std::strerror(errno) +
            "): logins and games are written there; make it writable";
    return nullptr;
  }
  sqlite3* db = Connect(path, error);
  if (!db) {
    if (!create)
      error = "база класса не открывается / " + error + "; if it is damaged, velmora-server repair " + classFolder +
              " rebuilds it from the students' folders";
    return nullptr;
  }
  // From here the Store owns the connection, so each early return below closes it.
  std::unique_ptr<Store> store(new Store(db, path));
  if (create) {
    // A new database skips Migrate and the count check, since kSchema already holds the present
    // version and that column.
    if (!store->Exec(kSchema, error)) return nullptr;
    return store;
  }
  if (!store->Migrate(error)) {
    error = "база класса не читается / " + path + ": " + error + "; if it is damaged, velmora-server repair " +
            classFolder + " rebuilds it from the students' folders";
    return nullptr;
  }
  // Writing must work: a read-only class folder or database is said at once.
  if (!store->Exec("BEGIN IMMEDIATE; COMMIT;", error)) {
    error = "база класса не записывается / cannot write " + path + ": " + error;
    return nullptr;
  }
  // The audit log's lines count repeated refusals (a column later classes have from the start).
  bool counted = false;
  {
    // SQLite has no "add column if missing", and adding it twice is an error, so the table is
    // asked first. The inner block finalises this query before the table is altered.
    Statement columns(db, "SELECT 1 FROM pragma_table_info('audit') WHERE name = 'count'");
    counted = columns.Step() == SQLITE_ROW;
  }
  // Lines already in the log get the count 1. The version number stays as it is, because this
  // check finds the column by itself.
  if (!counted && !store->Exec("ALTER TABLE audit ADD COLUMN count INTEGER NOT NULL DEFAULT 1", error)) {
    error = "база класса не записывается / cannot write " + path + ": " + error;
    return nullptr;
  }
  return store;
}

// Brings a database of an older version to this one, or says why it cannot.
bool Store::Migrate(std::string& error) {
  int64_t version = -1;
  {
    Statement v(db_, "PRAGMA user_version");
    if (v.Step() != SQLITE_ROW) {
      error = "cannot read its version: " + v.Why();
      return false;
    }
    version = v.Int(0);
  }
  if (version == kSchemaVersion) return true;
  if (version > kSchemaVersion) {
    error = "made by a newer velmora-server (version " + std::to_string(version) + ")";
    return false;
  }
  // SQLite reports 0 when user_version was never set, which is true both of a version 1 class and
  // of an empty or foreign database. Only the 'schema' row in settings tells them apart.
  if (version == 0) {
    std::string old;
    {
      Statement s(db_, "SELECT value FROM settings WHERE key = 'schema'");
      if (s.ok() && s.Step() == SQLITE_ROW) old = s.Text(0);
    }
    if (old != "1") {
      error = "not a class database of this version";
      return false;
    }
    // user_version changes inside the transaction too, so after a failure the database is still a
    // whole version 1. The script deletes sessions of vanished students before it fills the
    // student column, since the foreign key would refuse them.
    if (Transaction([this](std::string& why) { return Exec(kFromVersion1, why); }, error)) return true;
    error = "cannot bring it to version " + std::to_string(kSchemaVersion) + ": " + error;
    return false;
  }
  // Reached by a version of 1 in user_version or a negative one; version 1 classes kept theirs in
  // settings.
  error = "not a class database of this version";
  return false;
}

// Opens a second connection to the same file, with its own error_ and its own transactions. The
// checks and the migration are left out because Open has done them.
std::unique_ptr<Store> Store::Another(std::string& error) const {
  sqlite3* db = Connect(path_, error);
  if (!db) return nullptr;
  return std::unique_ptr<Store>(new Store(db, path_));
}

// IMMEDIATE takes the write lock at the start, so what the steps read cannot be changed by another
// writer before they write. The steps return false with a reason to undo everything. Calls cannot
// be nested: SQLite refuses a BEGIN inside a transaction.
bool Store::Transaction(const std::function<bool(std::string&)>& steps, std::string& error) {
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  if (steps(error) && Exec("COMMIT", error)) return true;
  // A separate string, so that a failing ROLLBACK does not replace the reason the steps or COMMIT
  // gave.
  std::string ignored;
  Exec("ROLLBACK", ignored);
  return false;
}

bool Store::Checkpoint(std::string& error) {
  Statement s(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
  if (s.Step() != SQLITE_ROW) {
    error = s.Why();
    return false;
  }
  // A checkpoint blocked by other connections still returns a row; its first column is then not 0.
  if (s.Int(0) != 0) {
    error = "the database was busy";
    return false;
  }
  return true;
}

// On success out holds the new row as read back; on failure it is left untouched.
bool Store::AddStudent(const std::string& name, const std::string& codeHash, Student& out,
                       std::string& error) {
  if (!ValidName(name, error)) return false;
  int64_t id = 0;
  const bool added = Transaction(
      [&](std::string& why) {
        // Looked up inside the transaction, so no other connection can add the same name between
        // this test and the insert. With "Анна" in the class, "анна" is refused here with a clear
        // message before the UNIQUE key would refuse it.
        Statement taken(db_, kStudentByName);
        const int found = taken.Bind(NameKey(name)).Step();
        if (found == SQLITE_ROW) {
          why = "ученик с этим именем уже есть в классе / a student of that name is in the class already";
          return false;
        }
        if (found != SQLITE_DONE) {
          why = taken.Why();
          return false;
        }
        // The id is known only after the insert, so folder starts empty and is set in the same
        // transaction: row 7 becomes "s7". The empty value is never committed, which keeps the
        // UNIQUE column free for the next student.
        Statement insert(db_, "INSERT INTO students (name, name_key, folder, code_hash) VALUES (?, ?, '', ?)");
        if (!insert.Bind(name).Bind(NameKey(name)).Bind(codeHash).Done(why)) return false;
        // The folder is named after the row's number, never after the name.
        id = sqlite3_last_insert_rowid(db_);
        Statement folder(db_, "UPDATE students SET folder = ? WHERE id = ?");
        return folder.Bind(StudentKey(id)).Bind(id).Done(why);
      },
      error);
  if (!added) return false;
  std::optional<Student> s = StudentById(id);
  if (!s) {
    error = "the student was added but cannot be read back: " + error_;
    return false;
  }
  out = *s;
  return true;
}

// Clears the password along with setting the code, so the old password stops working, and ends the
// student's sessions. If one part fails, none of it happens.
bool Store::ResetCode(int64_t id, const std::string& codeHash, std::string& error) {
  return Transaction(
      [&](std::string& why) {
        Statement s(db_, "UPDATE students SET code_hash = ?, password_hash = '' WHERE id = ?");
        if (!s.Bind(codeHash).Bind(id).Done(why)) return false;
        // An UPDATE that matches no row still succeeds, so the count reveals an unknown id. It
        // must be read before EndSessionsOf, whose DELETE would replace it.
        if (sqlite3_changes(db_) != 1) {
          why = "нет такого ученика / no such student";
          return false;
        }
        return EndSessionsOf(id, why);
      },
      error);
}

bool Store::RemoveStudent(int64_t id, std::string& error) {
  return Transaction(
      [&](std::string& why) {
        if (!EndSessionsOf(id, why)) return false;
        Statement s(db_, "DELETE FROM students WHERE id = ?");
        if (!s.Bind(id).Done(why)) return false;
        // Sessions removed by the foreign key are not included in this count, so 1 means the
        // student's own row went.
        if (sqlite3_changes(db_) != 1) {
          why = "нет такого ученика / no such student";
          return false;
        }
        return true;
      },
      error);
}

CodeUse Store::UseCode(int64_t id, const std::string& codeHash, const std::string& passwordHash,
                       std::string& error) {
  // One statement: of logins that checked the same code at once, only the
  // first finds it still there.
  Statement s(db_, "UPDATE students SET password_hash = ?, code_hash = '' "
                   "WHERE id = ? AND code_hash = ? AND code_hash != ''");
  // The test for a non-empty code_hash matters for a student whose code is spent: the stored value
  // is then empty, and an empty codeHash would otherwise match it.
  if (!s.Bind(passwordHash).Bind(id).Bind(codeHash).Done(error)) {
    error = "cannot store the password: " + error;
    return CodeUse::Failed;
  }
  // If two logins bring the same code, the first UPDATE empties it and the second changes 0 rows.
  // An unknown id or a code replaced meanwhile gives the same answer.
  if (sqlite3_changes(db_) != 1) return CodeUse::AlreadyUsed;
  // A new password: sessions from before it end.
  return EndSessionsOf(id, error) ? CodeUse::Used : CodeUse::Failed;
}

// The caller supplies the id, so that the row points to the folder the student already has: id 7
// gives "s7" again. An id or name already in the table fails on its key, and later AddStudent
// calls number on from the highest id.
bool Store::RestoreStudent(int64_t id, const std::string& name, const std::string& codeHash,
                           std::string& error) {
  Statement s(db_, "INSERT INTO students (id, name, name_key, folder, code_hash) VALUES (?, ?, ?, ?, ?)");
  return s.Bind(id).Bind(name).Bind(NameKey(name)).Bind(StudentKey(id)).Bind(codeHash).Done(error);
}

// Nothing returned has two meanings: no such student when error_ is empty, a failed read when it
// is not.
std::optional<Student> Store::FindStudent(const std::string& name) {
  error_.clear();
  Statement s(db_, kStudentByName);
  const int rc = s.Bind(NameKey(name)).Step();
  if (rc == SQLITE_ROW) return StudentAt(s);
  if (rc != SQLITE_DONE) error_ = s.Why();
  return std::nullopt;
}

std::optional<Student> Store::StudentById(int64_t id) {
  error_.clear();
  Statement s(db_, kStudentById);
  const int rc = s.Bind(id).Step();
  if (rc == SQLITE_ROW) return StudentAt(s);
  if (rc != SQLITE_DONE) error_ = s.Why();
  return std::nullopt;
}

// If reading breaks off, the students read so far are returned, so error_ must be looked at before
// the list is taken as complete.
std::vector<Student> Store::Students() {
  error_.clear();
  std::vector<Student> all;
  Statement s(db_, kAllStudents);
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) all.push_back(StudentAt(s));
  if (rc != SQLITE_DONE) error_ = s.Why();
  return all;
}

bool Store::SetSetting(const std::string& key, const std::string& value, std::string& error) {
  Statement s(db_, "INSERT INTO settings (key, value) VALUES (?, ?) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  return s.Bind(key).Bind(value).Done(error);
}

// A missing key and an empty value both give an empty string; only error_ shows a failed read.
std::string Store::Setting(const std::string& key) {
  error_.clear();
  Statement s(db_, "SELECT value FROM settings WHERE key = ?");
  const int rc = s.Bind(key).Step();
  if (rc == SQLITE_ROW) return s.Text(0);
  if (rc != SQLITE_DONE) error_ = s.Why();
  return {};
}

// Returns the token itself, while the table receives only its digest, so the token cannot be read
// back from the database later. An empty string means failure.
std::string Store::NewSession(int64_t who, std::time_t now, int seconds, std::string& error) {
  const std::string token = secrets::NewToken();
  {
    // Expired sessions go as new ones come.
    Statement old(db_, "DELETE FROM sessions WHERE expires <= ?");
    if (!old.Bind(static_cast<int64_t>(now)).Done(error)) return {};
  }
  Statement s(db_, "INSERT INTO sessions (digest, who, created, expires, student) VALUES (?, ?, ?, ?, ?)");
  // With now at 1000 and 3600 seconds, expires is 4600: SessionOwner accepts the session through
  // 4599, and from 4600 the clean-up above may delete it.
  s.Bind(secrets::TokenDigest(token)).Bind(who).Bind(static_cast<int64_t>(now))
      .Bind(static_cast<int64_t>(now) + seconds);
  // The foreign key does not check NULL, which lets the instructor have a session without a
  // student row. For a student the id is checked, so a session for someone already removed is
  // refused.
  if (who == kInstructor)
    s.BindNull();
  else
    s.Bind(who);
  if (!s.Done(error)) return {};
  return token;
}

std::optional<int64_t> Store::SessionOwner(const std::string& token, std::time_t now) {
  error_.clear();
  // Malformed text is turned away before any hashing or query, and counts as no session, not as an
  // error.
  if (!secrets::LooksLikeToken(token)) return std::nullopt;
  Statement s(db_, "SELECT who FROM sessions WHERE digest = ? AND expires > ?");
  const int rc = s.Bind(secrets::TokenDigest(token)).Bind(static_cast<int64_t>(now)).Step();
  if (rc == SQLITE_ROW) return s.Int(0);
  if (rc != SQLITE_DONE) error_ = s.Why();
  return std::nullopt;
}

// Text that cannot be a token has no session to end, so this succeeds, as does deleting a digest
// that is not there.
bool Store::EndSession(const std::string& token, std::string& error) {
  if (!secrets::LooksLikeToken(token)) return true;
  Statement s(db_, "DELETE FROM sessions WHERE digest = ?");
  return s.Bind(secrets::TokenDigest(token)).Done(error);
}

bool Store::EndSessionByDigest(const std::string& digest, std::string& error) {
  Statement s(db_, "DELETE FROM sessions WHERE digest = ?");
  return s.Bind(digest).Done(error);
}

// Adds to out without emptying it. On false the set may be incomplete, so a digest absent from it
// does not prove that the session ended; error_ is not touched.
bool Store::LiveSessions(std::time_t now, std::unordered_set<std::string>& out) {
  Statement s(db_, "SELECT digest FROM sessions WHERE expires > ?");
  s.Bind(static_cast<int64_t>(now));
  int step;
  while ((step = s.Step()) == SQLITE_ROW) out.insert(s.Text(0));
  return step == SQLITE_DONE;
}

// Opens no transaction of its own, so ResetCode and RemoveStudent can call it within theirs.
bool Store::EndSessionsOf(int64_t who, std::string& error) {
  Statement s(db_, "DELETE FROM sessions WHERE who = ?");
  return s.Bind(who).Done(error);
}

// The time and the count of 1 come from the table's defaults.
bool Store::Audit(const std::string& who, const std::string& address, const std::string& event, bool ok,
                  std::string& error) {
  Statement s(db_, "INSERT INTO audit (who, address, event, ok) VALUES (?, ?, ?, ?)");
  return s.Bind(who).Bind(address).Bind(event).Bind(int64_t{ok}).Done(error);
}

}  // namespace classroom

namespace classroom {

// Returns the new row's id, for SetAuditCount to raise its count later. Ids start at 1, so 0 can
// stand for failure.
int64_t Store::AuditRow(const std::string& who, const std::string& address, const std::string& event, bool ok,
                        int count, std::string& error) {
  Statement s(db_, "INSERT INTO audit (who, address, event, ok, count) VALUES (?, ?, ?, ?, ?)");
  if (!s.Bind(who).Bind(address).Bind(event).Bind(int64_t{ok}).Bind(int64_t{count}).Done(error)) return 0;
  return sqlite3_last_insert_rowid(db_);
}

// Stores the whole count and does not add to it. If PruneAudit has removed the row, nothing
// changes and the result is still true.
bool Store::SetAuditCount(int64_t id, int count, std::string& error) {
  Statement s(db_, "UPDATE audit SET count = ? WHERE id = ?");
  return s.Bind(int64_t{count}).Bind(id).Done(error);
}

// A line goes when either limit is passed. With a highest id of 1000 and keepRows 200, ids up to
// 800 are deleted; keepDays 30 gives the modifier "-30 days". The times compare correctly as text
// because they share one fixed format with the year first. In an empty log max(id) is NULL and
// nothing is deleted.
void Store::PruneAudit(int64_t keepRows, int keepDays) {
  Statement s(db_, "DELETE FROM audit WHERE id <= (SELECT max(id) FROM audit) - ? "
                   "OR at < strftime('%Y-%m-%dT%H:%M:%SZ', 'now', ?)");
  // SQLite's modifier "-N days" (built by appending: GCC 12 at -O3 warns
  // wrongly about "-" + std::string).
  std::string age = std::to_string(-static_cast<int64_t>(keepDays));
  age += " days";
  std::string ignored;
  // A failure is dropped: the old lines merely stay until a later call removes them.
  s.Bind(keepRows).Bind(age).Done(ignored);
}

}  // namespace classroom
