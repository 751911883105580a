/*
 * Turns a stream of refused logins into few database rows. Refused finds the line for a kind in
 * memory, writes its row on the first refusal of the minute and afterwards only counts; Flush
 * brings the stored counts up to date, drops finished lines and prunes old rows. Both go through
 * Write, which compares the count with what was last stored.
 */
#include "classroom/audit_log.h"

#include "server/log.h"

namespace classroom {
namespace {
// Kinds remembered at once; past that, refusals are counted on one line.
constexpr size_t kMaxLines = 5000;
constexpr std::time_t kPruneEvery = 600;

// The zero byte keeps the parts apart, so "ab" with "c" and "a" with "bc" give different keys.
std::string Key(const std::string& who, const std::string& address, const std::string& event) {
  std::string k = who;
  k += '\0';
  k += address;
  k += '\0';
  return k += event;
}

// The three parts of a key.
void Parts(const std::string& key, std::string& who, std::string& address, std::string& event) {
  const size_t a = key.find('\0'), b = key.find('\0', a + 1);
  who = key.substr(0, a);
  address = key.substr(a + 1, b - a - 1);
  event = key.substr(b + 1);
}
}  // namespace

// Inserts the row the first time and updates its count later. On failure `written` stays behind
// `count`, which makes the next call try again.
void AuditLog::Write(Store& store, Line& line, const std::string& key) {
  if (line.count == line.written) return;
  std::string who, address, event, error;
  Parts(key, who, address, event);
  bool ok;
  if (line.id == 0) {
    line.id = store.AuditRow(who, address, event, false, line.count, error);
    ok = line.id != 0;
  } else {
    ok = store.SetAuditCount(line.id, line.count, error);
  }
  if (ok) {
    line.written = line.count;
    return;
  }
  // Tried again at the next flush.
  server::Log("the audit line \"" + who + ": " + event + "\" could not be written", error);
}

void AuditLog::Refused(Store& store, const std::string& who, const std::string& address, const std::string& event,
                       std::time_t now) {
  const std::time_t minute = now / 60;
  std::string key = Key(who, address, event);
  auto it = lines_.find(key);
  if (it != lines_.end() && it->second.minute != minute) {
    Write(store, it->second, key);
    lines_.erase(it);
    it = lines_.end();
  }
  if (it == lines_.end()) {
    if (lines_.size() >= kMaxLines) Flush(store, now);
    // If flushing freed no room, the refusal is counted on one shared line.
    if (lines_.size() >= kMaxLines) key = Key("*", "*", "login refused: too many kinds at once");
    it = lines_.try_emplace(key).first;
    it->second.minute = minute;
  }
  ++it->second.count;
  if (it->second.id == 0) Write(store, it->second, key);  // the first of its kind this minute
}

void AuditLog::Flush(Store& store, std::time_t now) {
  const std::time_t minute = now / 60;
  for (auto it = lines_.begin(); it != lines_.end();) {
    Write(store, it->second, it->first);
    // A line whose last count failed to be stored is kept, even after its minute.
    const bool over = it->second.minute != minute && it->second.written == it->second.count;
    it = over ? lines_.erase(it) : std::next(it);
  }
  if (now - lastPrune_ >= kPruneEvery) {
    lastPrune_ = now;
    store.PruneAudit(kAuditKeepRows, kAuditKeepDays);
  }
}

}  // namespace classroom
