// Login throttling that slows a guesser without locking the owner out.
// RateLimit counts attempts per key over a sliding window; LoginGuard holds the policy.
//
// Failures are counted over a sliding window per address, per name, and per
// address and name. An address with too many failures is refused for every
// name. A name with too many failures is guarded: an address that has failed
// for it is refused; an address that has not gets through at once when the
// name logged in from it before (a known address), and otherwise one attempt
// per short interval for the name, so that guesses spread over many addresses
// stay slow while the owner, from anywhere, waits a few seconds at most.
// An attempt counts as a failure from the moment it starts, so that attempts
// still being checked cannot slip past the limits; a success takes it back.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <unordered_map>

namespace classroom {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(std::chrono::seconds window, size_t maxKeys) : window_(window), maxKeys_(maxKeys) {}
  // Counts one for `key` at `now` (false when the table is full).
  bool Add(const std::string& key, Clock::time_point now);
  // The latest attempt of `key` succeeded: it no longer counts.
  void Forgive(const std::string& key);
  // Attempts of `key` within the window before `now`.
  int Count(const std::string& key, Clock::time_point now);

 private:
  std::deque<Clock::time_point>* Find(const std::string& key, Clock::time_point now, bool make);
  void Purge(Clock::time_point now);
  std::chrono::seconds window_;
  size_t maxKeys_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> attempts_;
};

struct LoginPolicy {
  std::chrono::seconds window{300};
  int failuresPerAddress = 30;     // then the address is refused for every name
  int failuresPerName = 5;         // then the name is guarded
  std::chrono::seconds guardedInterval{5};  // one attempt from a new address per this, while guarded
  std::chrono::seconds knownFor{12 * 3600};  // an address a name logged in from stays known this long
};

class LoginGuard {
 public:
  using Clock = RateLimit::Clock;
  enum class Verdict { Go, AddressHeld, NameHeld, Wait };
  explicit LoginGuard(LoginPolicy policy = {});
  // Whether an attempt for `name` from `address` may be checked now; when it
  // may (Go) it counts as a failure until Succeeded.
  Verdict Begin(const std::string& address, const std::string& name, Clock::time_point now);
  void Succeeded(const std::string& address, const std::string& name, Clock::time_point now);
  // An attempt that was no attempt (nothing to check against): not counted.
  void Cancel(const std::string& address, const std::string& name);
  // A check that never ran (the server was busy): counted against the address only.
  void Busy(const std::string& address, const std::string& name);
  // Seconds to wait before trying again after a refusal.
  int RetryAfter(Verdict v) const;
  const LoginPolicy& policy() const { return policy_; }

 private:
  static std::string Pair(const std::string& address, const std::string& name) { return address + '\n' + name; }
  LoginPolicy policy_;
  RateLimit byAddress_, byName_, byPair_;
  std::unordered_map<std::string, Clock::time_point> known_, lastGuarded_;
};

}  // namespace classroom
