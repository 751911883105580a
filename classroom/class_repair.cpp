/*
 * Rebuilds a class's database from the numbered student folders when the existing one does not
 * open or fails SQLite's own check. Control runs in a fixed order: refuse a folder that is not a
 * class or is healthy, salvage names from the old database, move its files aside, create a new
 * one, then restore one account per folder. The salvage has to come before the move, because it
 * reads the database under its usual name. Each restored account gets a fresh access code, handed
 * back to the caller in plain form while the store is given its hash.
 */
#include "classroom/class_repair.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "classroom/class_folder.h"
#include "classroom/class_store.h"
#include "classroom/class_table.h"
#include "classroom/secrets.h"
#include "data/class_player.h"
#include "platform/files.h"
#include "records/collection.h"

namespace fs = std::filesystem;

namespace classroom {
namespace {

constexpr size_t kMaxAccountFile = 1024;

// The students' names by folder that a damaged database still gives.
std::map<std::string, std::string> OldNames(const std::string& db) {
  // Best effort: a failed open or query gives an empty map, and a step that fails partway keeps
  // the rows already read.
  std::map<std::string, std::string> names;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT folder, name FROM students", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* folder = sqlite3_column_text(s, 0);
        const unsigned char* name = sqlite3_column_text(s, 1);
        if (folder && name) names[reinterpret_cast<const char*>(folder)] = reinterpret_cast<const char*>(name);
      }
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return names;
}

// Whether the database opens as a class's and SQLite finds it whole.
bool Healthy(const std::string& root) {
  std::string ignored;
  if (!Store::Open(root, false, ignored)) return false;
  sqlite3* h = nullptr;
  bool ok = false;
  const std::string db = root + "/" + kDatabaseName;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    // SQLite answers a single row "ok" for a sound database and descriptions of the problems
    // otherwise, so the first row decides.
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      ok = t && std::string(reinterpret_cast<const char*>(t)) == "ok";
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return ok;
}

}  // namespace

bool RepairClass(const std::string& rootIn, std::vector<Repaired>& students, std::string& moved,
                 std::string& error) {
  const ClassFolder c{fs::absolute(rootIn).lexically_normal().string()};
  std::error_code ec;
  // Checked before anything is moved or created, so a mistyped path does not end up with a new
  // database in it.
  if (!fs::is_directory(c.Students(), ec)) {
    error = "нет папки учеников / " + c.Students() + " is missing: is " + rootIn + " a class folder?";
    return false;
  }
  const std::string db = c.root + "/" + kDatabaseName;
  if (Healthy(c.root)) {
    error = "база класса в порядке, чинить нечего / " + db + " is healthy: nothing to repair";
    return false;
  }
  if (access(c.root.c_str(), W_OK) != 0) {
    error = "папка класса только для чтения / the class folder " + c.root + " is read-only";
    return false;
  }
  const std::map<std::string, std::string> oldNames = OldNames(db);

  // The students' folders, by their numbers.
  std::map<int64_t, std::string> folders;
  for (const auto& e : fs::directory_iterator(c.Students(), ec)) {
    const std::string n = e.path().filename().string();
    // Takes s followed by 1 to 11 digits with no leading zero: s7 and s120 pass, while s, s0 and
    // s07 are skipped. The length limit keeps std::stoll in range, and barring leading zeros means
    // two folders cannot claim one number.
    if (!e.is_directory() || n.size() < 2 || n.size() > 12 || n[0] != 's' ||
        n.find_first_not_of("0123456789", 1) != std::string::npos || n[1] == '0')
      continue;
    folders[std::stoll(n.substr(1))] = e.path().string();
  }

  // What is left of the old database is kept beside it, never deleted.
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  // The side files move under the same stamp, so they still match the renamed database by name and
  // the new one does not meet an old write-ahead log.
  for (const char* part : {"", "-wal", "-shm"}) {
    const std::string from = db + part;
    // A part that does not exist is skipped, so a database lost altogether is also rebuilt.
    if (!fs::exists(from, ec)) continue;
    const std::string to = c.root + "/class-damaged-" + stamp + ".db" + part;
    fs::rename(from, to, ec);
    if (ec) {
      error = "не переименовать / cannot move " + from + " aside: " + ec.message();
      return false;
    }
    if (moved.empty()) moved = to;
  }
  auto store = Store::Open(c.root, true, error);
  if (!store) return false;

  RecordCache records;
  for (const auto& [id, folder] : folders) {
    std::string name;
    if (platform::ReadWholeFile(folder + "/" + classplayer::kFileName, name, kMaxAccountFile) ==
        platform::ReadOutcome::Read) {
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    } else if (auto old = oldNames.find(StudentKey(id)); old != oldNames.end()) {
      name = old->second;
    } else if (const course::Found* f = LatestCourse(records.Of(folder))) {
      name = f->course.header.player;
    }
    std::string why;
    // An invalid or already taken name gives way to one made from the student's key; with key s7
    // that is "Ученик s7", or "Ученик s7 (s7)" if that is taken too.
    if (!ValidName(name, why) || store->FindStudent(name)) name = "Ученик " + StudentKey(id);
    if (store->FindStudent(name)) name += " (" + StudentKey(id) + ")";
    const std::string code = secrets::NewAccessCode();
    const std::string hash = secrets::Hash(code);
    if (hash.empty() || !store->RestoreStudent(id, name, hash, error)) {
      error = "ученик не восстановлен / cannot restore " + folder + ": " + (hash.empty() ? "hashing failed" : error);
      return false;
    }
    students.push_back({id, name, code});
  }
  return true;
}

}  // namespace classroom
