#include "server/rate_limit.h"

namespace server {

void RateLimit::Purge(Clock::time_point now) {
  for (auto it = attempts_.begin(); it != attempts_.end();) {
    while (!it->second.empty() && it->second.front() + window_ <= now) it->second.pop_front();
    it = it->second.empty() ? attempts_.erase(it) : std::next(it);
  }
}

bool RateLimit::Take(const std::string& key, Clock::time_point now) {
  auto it = attempts_.find(key);
  if (it == attempts_.end()) {
    // A table that would grow without end is emptied of the old first; when
    // even that leaves no room, new keys wait (the limit fails closed).
    if (attempts_.size() >= maxKeys_) Purge(now);
    if (attempts_.size() >= maxKeys_) return false;
    it = attempts_.emplace(key, std::deque<Clock::time_point>{}).first;
  }
  auto& times = it->second;
  while (!times.empty() && times.front() + window_ <= now) times.pop_front();
  if (static_cast<int>(times.size()) >= limit_) return false;
  times.push_back(now);
  return true;
}

void RateLimit::Forgive(const std::string& key) {
  auto it = attempts_.find(key);
  if (it == attempts_.end() || it->second.empty()) return;
  it->second.pop_back();
  if (it->second.empty()) attempts_.erase(it);
}

}  // namespace server
