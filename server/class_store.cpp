/*
 * Keeps a class's students, sign-in sessions, settings and audit log in one SQLite file.
 * Store::Open makes the file or checks an existing one, and the Store it returns owns the
 * connection. Methods then prepare a short-lived Statement, bind values in the order of the
 * question marks, step it, and copy results out before it is finalised. Names are stored and
 * looked up through NameKey, so a different letter case finds the same student. Sessions are kept
 * as digests of tokens, and a new code, a new password or a removal ends that student's sessions.
 */
#include "server/class_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/cp866.h"
#include "server/secrets.h"

namespace classroom {
namespace {

// Written as text into settings when a database is made and compared at each later Open. A
// database holding another value is refused, so raising this number shuts out existing classes
// unless Open also learns to convert them.
constexpr int kSchemaVersion = 1;
// How long a writer waits for another (a command beside the running server).
constexpr int kBusyMilliseconds = 5000;

// Run once, on a new file; the WAL mode stays recorded in the file, so later opens need not set
// it. UNIQUE on name_key is what finally stops two students with the same name. AUTOINCREMENT
// keeps the id of a removed student from being given out again, and with it the folder name made
// from that id. An empty hash means that none is set. sessions.who has no foreign key, so code
// that deletes a student must delete the sessions too.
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
  expires INTEGER NOT NULL);
CREATE INDEX sessions_who ON sessions (who);
CREATE TABLE audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  who TEXT NOT NULL,
  address TEXT NOT NULL,
  event TEXT NOT NULL,
  ok INTEGER NOT NULL,
  count INTEGER NOT NULL DEFAULT 1);
)";

// A prepared statement that finalises itself.
class Statement {
 public:
  // A failed prepare leaves s_ null, and Step then answers SQLITE_ERROR, so callers that test the
  // result of Step need no separate check here.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  bool ok() const { return s_ != nullptr; }
  // Fills the next question mark. n_ is raised before use because SQLite counts parameters from 1,
  // so chained calls must follow the order in the SQL. SQLITE_TRANSIENT makes SQLite take its own
  // copy, so v need not outlive the call.
  Statement& Bind(const std::string& v) {
    sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int64_t v) {
    sqlite3_bind_int64(s_, ++n_, v);
    return *this;
  }
  int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // A NULL column reads as an empty string. The length is asked for after the text, so it counts
  // the bytes of the UTF-8 form just fetched, and a zero byte inside the text does not cut it
  // short.
  std::string Text(int col) const {
    const unsigned char* t = sqlite3_column_text(s_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s_, col)) : "";
  }
  int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }

 private:
  sqlite3_stmt* s_ = nullptr;
  int n_ = 0;
};

// The column numbers follow the SELECT list in kStudentColumns; change the two together.
Student StudentAt(const Statement& s) {
  return Student{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)};
}

// Ends with a space so that a WHERE or ORDER BY clause can be joined straight on.
constexpr const char* kStudentColumns = "SELECT id, name, folder, password_hash, code_hash FROM students ";

// Appends a Unicode code point's lower-case form for Latin and Cyrillic letters.
void AppendLower(std::string& out, char32_t c) {
  // Both A–Z and А–Я stand 32 code points before their small letters: U+0410 becomes U+0430. Ё
  // (U+0401) lies outside that run and needs its own case. Other letters pass unchanged, so É and
  // é stay different.
  if (c >= U'A' && c <= U'Z') c += 32;
  else if (c >= U'А' && c <= U'Я') c += 32;
  else if (c == U'Ё') c = U'ё';
  cp866::AppendUtf8(out, c);
}

// The code points of valid UTF-8, or false.
bool Decode(const std::string& s, std::u32string& out) {
  // Code points are appended to out, which is not cleared; after a false return it holds those
  // read before the bad byte.
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that follow the lead byte, read from its top bits. 0xD0 >> 5 is 6,
    // so one follows; 0x80, a continuation byte with no lead, matches nothing and gets -1.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // The sign is tested first because n then joins an unsigned sum. For n > 0 the last byte, i +
    // n, must lie inside the string: a lead byte 0xD0 at the end of 5 bytes has i = 4 and n = 1,
    // and 5 >= 5 refuses it.
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) return false;
    char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= n; ++k) {
      const unsigned char cb = static_cast<unsigned char>(s[i + k]);
      if ((cb >> 6) != 2) return false;
      c = (c << 6) | (cb & 0x3F);
    }
    // The smallest value each length may carry. C0 80 decodes to 0, which is below 0x80, so it is
    // refused; this leaves one byte form for each character, and equal names have equal bytes.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out += c;
    i += n + 1;
  }
  return true;
}

}  // namespace

// Id 12 gives "s12". The same text is stored in the folder column, so the form must not change
// while classes with such folders exist.
std::string StudentKey(int64_t id) {
  std::string key(1, 's');
  return key += std::to_string(id);
}

// The form in which names are compared: outer spaces cut and letters lowered, so " Анна " and
// "анна" share a key, while spaces inside are kept. Bytes that are not UTF-8 come back unchanged.
// A name of spaces alone gives an empty key. The keys in name_key were made by this rule, so
// changing it would leave stored students unfindable by name until their keys are rebuilt.
std::string NameKey(const std::string& name) {
  std::u32string cs;
  if (!Decode(name, cs)) return name;
  size_t a = 0, b = cs.size();
  while (a < b && cs[a] == U' ') ++a;
  while (b > a && cs[b - 1] == U' ') --b;
  std::string out;
  for (size_t i = a; i < b; ++i) AppendLower(out, cs[i]);
  return out;
}

// The limit counts code points, not bytes: 40 Cyrillic letters take 80 bytes and still fit a limit
// of 40. Empty text passes, and why is written only on refusal.
bool ValidText(const std::string& text, size_t maxPoints, std::string& why) {
  std::u32string cs;
  if (!Decode(text, cs)) {
    why = "not valid UTF-8";
    return false;
  }
  if (cs.size() > maxPoints) {
    why = "longer than " + std::to_string(maxPoints) + " characters";
    return false;
  }
  // Tab and newline fall under the first test and U+2028 and U+2029 are line separators too, so
  // accepted text stays on one line.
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
  // Both ends belong to a range, so a single character is written twice. FE00 to FE0F takes in the
  // variation selectors, so an emoji followed by U+FE0F is refused in a name.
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

// The 40 counts outer spaces as well, since ValidText sees the name before NameKey trims it. The
// empty key then catches both an empty name and one made of spaces.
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
  // The result needs no test, as ValidText has already decoded the same bytes.
  Decode(name, cs);
  for (char32_t c : cs)
    if (Hidden(c)) {
      char code[16];
      // Pads to four digits and lets longer codes grow: 0xAD prints as U+00AD, 0xE0001 as U+E0001.
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      why = std::string("в имени невидимый знак или знак направления письма / a name may not hold an "
                        "invisible or text-direction character: ") + code;
      return false;
    }
  return true;
}

Store::~Store() { sqlite3_close(db_); }

// error is written only on failure. SQLite allocates message, so it is freed with sqlite3_free,
// and it may be null, in which case the connection's own text is used.
bool Store::Exec(const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

// With create the file must not exist yet; without it the file must. The checks run from a missing
// file through a read-only one to an unreadable or foreign one, so each case gets its own message.
// Null is returned with error set.
std::unique_ptr<Store> Store::Open(const std::string& classFolder, bool create, std::string& error) {
  const std::string path = classFolder + "/" + kDatabaseName;
  if (create) {
    // Made here, readable by the owner only: it holds the hashes.
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes an existing path an error, so creating never replaces a class that is there.
    // The new file is empty, which SQLite accepts as a new database.
    if (fd < 0) {
      error = "не создать / cannot create " + path;
      return nullptr;
    }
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
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE is left out, so a file that vanished after the checks is an error and not a
  // fresh, empty database. A failed open may still return a handle; it carries the message and has
  // to be closed.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
      SQLITE_OK) {
    error = "не открыть / cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // The Store owns db from here on and closes it when destroyed, so the returns below do not.
  std::unique_ptr<Store> store(new Store(db));
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  if (create) {
    if (!store->Exec(kSchema, error)) return nullptr;
    if (!store->SetSetting("schema", std::to_string(kSchemaVersion), error)) return nullptr;
    return store;
  }
  std::string schema;
  {
    // SQLITE_DONE means the table is readable but has no schema row; schema then stays empty and
    // the version test refuses the file. Other results mean it could not be read. The braces
    // finalise s, ending its read before the write test.
    Statement s(db, "SELECT value FROM settings WHERE key = 'schema'");
    const int read = s.Step();
    if (read != SQLITE_ROW && read != SQLITE_DONE) {
      error = "база класса повреждена / cannot read " + path + ": " + sqlite3_errmsg(db) +
              "; velmora-server repair " + classFolder + " rebuilds it from the students' folders";
      return nullptr;
    }
    if (read == SQLITE_ROW) schema = s.Text(0);
  }
  if (schema != std::to_string(kSchemaVersion)) {
    error = "не база класса этой версии / " + path + " is not a class database of this version";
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
    Statement columns(db, "SELECT 1 FROM pragma_table_info('audit') WHERE name = 'count'");
    counted = columns.Step() == SQLITE_ROW;
  }
  if (!counted && !store->Exec("ALTER TABLE audit ADD COLUMN count INTEGER NOT NULL DEFAULT 1", error)) {
    error = "база класса не записывается / cannot write " + path + ": " + error;
    return nullptr;
  }
  return store;
}

// The row goes in with an empty folder because its id is known only after the insert; the update
// then fills it in, and the transaction keeps others from seeing the gap. FindStudent runs before
// the lock is taken, so if two writers add one name together, the UNIQUE name_key stops the second
// with SQLite's own message.
bool Store::AddStudent(const std::string& name, const std::string& codeHash, Student& out,
                       std::string& error) {
  if (!ValidName(name, error)) return false;
  if (FindStudent(name)) {
    error = "ученик с этим именем уже есть в классе / a student of that name is in the class already";
    return false;
  }
  // The folder is named after the row's number, never after the name.
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  Statement insert(db_, "INSERT INTO students (name, name_key, folder, code_hash) VALUES (?, ?, '', ?)");
  if (insert.Bind(name).Bind(NameKey(name)).Bind(codeHash).Step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    // Exec leaves error alone when it succeeds, so the message of the failed insert survives a
    // rollback that works.
    Exec("ROLLBACK", error);
    return false;
  }
  const int64_t id = sqlite3_last_insert_rowid(db_);
  Statement folder(db_, "UPDATE students SET folder = ? WHERE id = ?");
  if (folder.Bind(StudentKey(id)).Bind(id).Step() != SQLITE_DONE || !Exec("COMMIT", error)) {
    error = sqlite3_errmsg(db_);
    std::string ignored;
    Exec("ROLLBACK", ignored);
    return false;
  }
  out = *StudentById(id);
  return true;
}

// Puts a student back under a known id, so that StudentKey names the same folder as before. An id
// or name already in the table fails on its constraint. The password hash takes its empty default.
bool Store::RestoreStudent(int64_t id, const std::string& name, const std::string& codeHash,
                           std::string& error) {
  Statement s(db_, "INSERT INTO students (id, name, name_key, folder, code_hash) VALUES (?, ?, ?, ?, ?)");
  if (s.Bind(id).Bind(name).Bind(NameKey(name)).Bind(StudentKey(id)).Bind(codeHash).Step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool Store::ResetCode(int64_t id, const std::string& codeHash, std::string& error) {
  Statement s(db_, "UPDATE students SET code_hash = ?, password_hash = '' WHERE id = ?");
  // An UPDATE that matches no row also ends in SQLITE_DONE, so the change count is what reveals an
  // unknown id. It has to be read before EndSessionsOf, whose own DELETE resets it.
  if (s.Bind(codeHash).Bind(id).Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
    error = "нет такого ученика / no such student";
    return false;
  }
  EndSessionsOf(id);
  return true;
}

bool Store::RemoveStudent(int64_t id, std::string& error) {
  // Sessions go first: stopping between the two steps leaves a student who must sign in again, not
  // sessions that belong to nobody.
  EndSessionsOf(id);
  Statement s(db_, "DELETE FROM students WHERE id = ?");
  if (s.Bind(id).Step() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
    error = "нет такого ученика / no such student";
    return false;
  }
  return true;
}

// codeHash must equal the stored hash exactly. The test for '' keeps an empty codeHash from
// matching a student whose code is already spent. An unknown id also gives AlreadyUsed, and error
// is set only with Failed.
CodeUse Store::UseCode(int64_t id, const std::string& codeHash, const std::string& passwordHash,
                       std::string& error) {
  // One statement: of logins that checked the same code at once, only the
  // first finds it still there.
  Statement s(db_, "UPDATE students SET password_hash = ?, code_hash = '' "
                   "WHERE id = ? AND code_hash = ? AND code_hash != ''");
  if (s.Bind(passwordHash).Bind(id).Bind(codeHash).Step() != SQLITE_DONE) {
    error = std::string("cannot store the password: ") + sqlite3_errmsg(db_);
    return CodeUse::Failed;
  }
  if (sqlite3_changes(db_) != 1) return CodeUse::AlreadyUsed;
  EndSessionsOf(id);  // a new password: sessions from before it end
  return CodeUse::Used;
}

std::optional<Student> Store::FindStudent(const std::string& name) {
  Statement s(db_, (std::string(kStudentColumns) + "WHERE name_key = ?").c_str());
  if (s.Bind(NameKey(name)).Step() != SQLITE_ROW) return std::nullopt;
  return StudentAt(s);
}

std::optional<Student> Store::StudentById(int64_t id) {
  Statement s(db_, (std::string(kStudentColumns) + "WHERE id = ?").c_str());
  if (s.Bind(id).Step() != SQLITE_ROW) return std::nullopt;
  return StudentAt(s);
}

std::vector<Student> Store::Students() {
  std::vector<Student> all;
  Statement s(db_, (std::string(kStudentColumns) + "ORDER BY id").c_str());
  while (s.Step() == SQLITE_ROW) all.push_back(StudentAt(s));
  return all;
}

bool Store::SetSetting(const std::string& key, const std::string& value, std::string& error) {
  // The primary key on key turns a second insert into an update; excluded.value is the value that
  // insert carried.
  Statement s(db_, "INSERT INTO settings (key, value) VALUES (?, ?) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  if (s.Bind(key).Bind(value).Step() != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// An unset key, a failed read and a stored empty value all come back as an empty string.
std::string Store::Setting(const std::string& key) {
  Statement s(db_, "SELECT value FROM settings WHERE key = ?");
  return s.ok() && s.Bind(key).Step() == SQLITE_ROW ? s.Text(0) : std::string();
}

// The token is returned once and only its digest is stored, so it cannot be read back later; an
// empty result means no session was stored. With now = 1000 and seconds = 600 the row expires at
// 1600: SessionOwner accepts it at 1599 and refuses it at 1600, when the purge may take it too.
std::string Store::NewSession(int64_t who, std::time_t now, int seconds) {
  const std::string token = secrets::NewToken();
  {
    // Expired sessions go as new ones come.
    Statement old(db_, "DELETE FROM sessions WHERE expires <= ?");
    // The result is dropped because rows left by a failed purge are still refused by the time test
    // in SessionOwner.
    old.Bind(static_cast<int64_t>(now)).Step();
  }
  Statement s(db_, "INSERT INTO sessions (digest, who, created, expires) VALUES (?, ?, ?, ?)");
  if (s.Bind(secrets::TokenDigest(token)).Bind(who).Bind(static_cast<int64_t>(now))
          .Bind(static_cast<int64_t>(now) + seconds).Step() != SQLITE_DONE)
    return {};
  return token;
}

// Looking a session up does not lengthen it; expires stays as NewSession wrote it.
std::optional<int64_t> Store::SessionOwner(const std::string& token, std::time_t now) {
  if (!secrets::LooksLikeToken(token)) return std::nullopt;
  Statement s(db_, "SELECT who FROM sessions WHERE digest = ? AND expires > ?");
  if (s.Bind(secrets::TokenDigest(token)).Bind(static_cast<int64_t>(now)).Step() != SQLITE_ROW)
    return std::nullopt;
  return s.Int(0);
}

// True means that no such session remains, also when the text is no token or matches no row. False
// means the database failed.
bool Store::EndSession(const std::string& token) {
  if (!secrets::LooksLikeToken(token)) return true;
  return EndSessionByDigest(secrets::TokenDigest(token));
}

bool Store::EndSessionByDigest(const std::string& digest) {
  Statement s(db_, "DELETE FROM sessions WHERE digest = ?");
  return s.Bind(digest).Step() == SQLITE_DONE;
}

// Adds to out without clearing it. On false the read broke off and out may hold just some digests,
// so one that is absent does not prove its session ended.
bool Store::LiveSessions(std::time_t now, std::unordered_set<std::string>& out) {
  Statement s(db_, "SELECT digest FROM sessions WHERE expires > ?");
  s.Bind(static_cast<int64_t>(now));
  int step;
  while ((step = s.Step()) == SQLITE_ROW) out.insert(s.Text(0));
  return step == SQLITE_DONE;
}

void Store::EndSessionsOf(int64_t who) {
  Statement s(db_, "DELETE FROM sessions WHERE who = ?");
  s.Bind(who).Step();
}

void Store::Audit(const std::string& who, const std::string& address, const std::string& event, bool ok) {
  AuditRow(who, address, event, ok, 1);
}

// Returns the row's id, which SetAuditCount accepts, or 0 on failure; ids start at 1, so 0 is no
// row. The time comes from the column's default, in UTC.
int64_t Store::AuditRow(const std::string& who, const std::string& address, const std::string& event, bool ok,
                        int count) {
  Statement s(db_, "INSERT INTO audit (who, address, event, ok, count) VALUES (?, ?, ?, ?, ?)");
  if (s.Bind(who).Bind(address).Bind(event).Bind(int64_t{ok}).Bind(int64_t{count}).Step() != SQLITE_DONE) return 0;
  return sqlite3_last_insert_rowid(db_);
}

bool Store::SetAuditCount(int64_t id, int count) {
  Statement s(db_, "UPDATE audit SET count = ? WHERE id = ?");
  return s.Bind(int64_t{count}).Bind(id).Step() == SQLITE_DONE;
}

// Either limit is enough to delete a row. With a highest id of 1000 and keepRows = 200, ids up to
// 800 go. The times have a fixed width from year to second, so comparing them as text compares
// them in time; keepDays = 30 binds "-30 days". On an empty log max(id) is NULL and nothing
// matches.
void Store::PruneAudit(int64_t keepRows, int keepDays) {
  Statement s(db_, "DELETE FROM audit WHERE id <= (SELECT max(id) FROM audit) - ? "
                   "OR at < strftime('%Y-%m-%dT%H:%M:%SZ', 'now', ?)");
  s.Bind(keepRows).Bind("-" + std::to_string(keepDays) + " days").Step();
}

}  // namespace classroom
