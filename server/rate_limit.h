// Login attempts counted per key (a name, an address) over a sliding window.
// An attempt counts from the moment it starts, so that attempts still being
// checked cannot slip past the limit; a successful one is forgiven.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <unordered_map>

namespace server {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(int limit, std::chrono::seconds window, size_t maxKeys = 20000)
      : limit_(limit), window_(window), maxKeys_(maxKeys) {}
  // Whether one more attempt for `key` may go ahead at `now`; if so it is counted.
  bool Take(const std::string& key, Clock::time_point now);
  // The latest attempt of `key` succeeded: it no longer counts.
  void Forgive(const std::string& key);

 private:
  void Purge(Clock::time_point now);
  int limit_;
  std::chrono::seconds window_;
  size_t maxKeys_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> attempts_;
};

}  // namespace server
