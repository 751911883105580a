/*
 * Decides whether a login attempt may go ahead, by counting attempts in three RateLimit tables: by
 * address, by name and by the pair of both. Begin books an attempt in all three when it answers
 * Go, and only then may Succeeded, Cancel or Busy follow to take entries back; a failed check
 * needs no call. Each key holds a deque of times, pruned from the front, so `now` must not run
 * backwards between calls. Nothing here takes a lock, so calls must not overlap.
 */
#include "classroom/rate_limit.h"

namespace classroom {

namespace {
// Tables that could grow without end (one line per name tried) are emptied of
// what has aged first; when that leaves no room, new lines are refused.
constexpr size_t kMaxRemembered = 20000;

template <class Map>
void DropOlder(Map& m, RateLimit::Clock::time_point before) {
  for (auto it = m.begin(); it != m.end();) it = it->second < before ? m.erase(it) : std::next(it);
}
}  // namespace

void RateLimit::Purge(Clock::time_point now) {
  // Visits every key, which is why Find calls it only when a new key meets a full table.
  for (auto it = attempts_.begin(); it != attempts_.end();) {
    while (!it->second.empty() && it->second.front() + window_ <= now) it->second.pop_front();
    it = it->second.empty() ? attempts_.erase(it) : std::next(it);
  }
}

std::deque<RateLimit::Clock::time_point>* RateLimit::Find(const std::string& key, Clock::time_point now,
                                                           bool make) {
  auto it = attempts_.find(key);
  if (it == attempts_.end()) {
    // Count comes this way, so asking about an unknown key adds no line to the table.
    if (!make) return nullptr;
    if (attempts_.size() >= maxKeys_) Purge(now);
    if (attempts_.size() >= maxKeys_) return nullptr;
    it = attempts_.emplace(key, std::deque<Clock::time_point>{}).first;
  }
  // An attempt exactly window_ old has expired: with 300 seconds, one made at 0 counts at 299 but
  // not at 300. A key left without times stays in the map until Purge.
  auto& times = it->second;
  while (!times.empty() && times.front() + window_ <= now) times.pop_front();
  return &times;
}

bool RateLimit::Add(const std::string& key, Clock::time_point now) {
  auto* times = Find(key, now, true);
  if (!times) return false;
  times->push_back(now);
  return true;
}

int RateLimit::Count(const std::string& key, Clock::time_point now) {
  auto* times = Find(key, now, false);
  return times ? static_cast<int>(times->size()) : 0;
}

void RateLimit::Forgive(const std::string& key) {
  auto it = attempts_.find(key);
  if (it == attempts_.end() || it->second.empty()) return;
  // Entries carry only a time, so the newest one goes, whichever of several overlapping attempts
  // is being taken back.
  it->second.pop_back();
  if (it->second.empty()) attempts_.erase(it);
}

LoginGuard::LoginGuard(LoginPolicy policy)
    : policy_(policy),
      byAddress_(policy.window, kMaxRemembered),
      byName_(policy.window, kMaxRemembered),
      byPair_(policy.window, kMaxRemembered) {}

LoginGuard::Verdict LoginGuard::Begin(const std::string& address, const std::string& name,
                                      Clock::time_point now) {
  if (byAddress_.Count(address, now) >= policy_.failuresPerAddress) return Verdict::AddressHeld;
  const std::string pair = Pair(address, name);
  if (byName_.Count(name, now) >= policy_.failuresPerName) {
    // Guarded: only from an address that has not failed for the name.
    if (byPair_.Count(pair, now) > 0) return Verdict::NameHeld;
    auto known = known_.find(pair);
    const bool isKnown = known != known_.end() && known->second + policy_.knownFor > now;
    if (!isKnown) {
      auto last = lastGuarded_.find(name);
      if (last != lastGuarded_.end() && last->second + policy_.guardedInterval > now) return Verdict::Wait;
      if (lastGuarded_.size() >= kMaxRemembered) DropOlder(lastGuarded_, now - policy_.guardedInterval);
      if (lastGuarded_.size() >= kMaxRemembered) return Verdict::Wait;
      // The interval runs for the name, whatever the address: with 5 seconds, an attempt let
      // through at 10 makes other unknown addresses wait until 15.
      lastGuarded_[name] = now;
    }
  }
  // Counted where it can be; a full table refuses rather than forgets.
  if (!byAddress_.Add(address, now)) return Verdict::AddressHeld;
  // Add fails only for a key that is not in the table, so forgiving a name that was just refused
  // changes nothing. The pair comes last and never needs taking back here.
  if (!byName_.Add(name, now) || !byPair_.Add(pair, now)) {
    byAddress_.Forgive(address);
    byName_.Forgive(name);
    return Verdict::NameHeld;
  }
  return Verdict::Go;
}

void LoginGuard::Succeeded(const std::string& address, const std::string& name, Clock::time_point now) {
  const std::string pair = Pair(address, name);
  byAddress_.Forgive(address);
  byName_.Forgive(name);
  byPair_.Forgive(pair);
  if (known_.size() >= kMaxRemembered) DropOlder(known_, now - policy_.knownFor);
  // With the table still full the login stands; the address is just not noted as known.
  if (known_.size() < kMaxRemembered) known_[pair] = now;
}

void LoginGuard::Cancel(const std::string& address, const std::string& name) {
  byAddress_.Forgive(address);
  byName_.Forgive(name);
  byPair_.Forgive(Pair(address, name));
}

void LoginGuard::Busy(const std::string& address, const std::string& name) {
  // The attempt was counted in Begin; for the name it never happened.
  byName_.Forgive(name);
  byPair_.Forgive(Pair(address, name));
}

int LoginGuard::RetryAfter(Verdict v) const {
  switch (v) {
    case Verdict::Go: return 0;
    // The whole interval or window is given, since a verdict carries no time from which to work
    // out the rest.
    case Verdict::Wait: return static_cast<int>(policy_.guardedInterval.count());
    case Verdict::AddressHeld:
    case Verdict::NameHeld: return static_cast<int>(policy_.window.count());
  }
  return 0;
}

}  // namespace classroom
