// Open connections counted by key (an address, a player), each held by a
// ticket that gives its count back when it goes. The counts are shared, so a
// ticket may outlive the server that handed it out.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace server {

class Counts {
 public:
  explicit Counts(int cap) : cap_(cap) {}
  int Count(const std::string& key) const {
    auto it = counts_.find(key);
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  friend class Ticket;
  int cap_;
  std::unordered_map<std::string, int> counts_;
};

class Ticket {
 public:
  Ticket() = default;
  // A ticket for `key`, or an empty one when `key` holds the cap already.
  static Ticket Take(const std::shared_ptr<Counts>& tally, const std::string& key) {
    Ticket t;
    int& n = tally->counts_[key];
    if (n >= tally->cap_) {
      if (n == 0) tally->counts_.erase(key);
      return t;
    }
    ++n;
    t.tally_ = tally;
    t.key_ = key;
    return t;
  }
  Ticket(Ticket&& o) noexcept : tally_(std::move(o.tally_)), key_(std::move(o.key_)) {}
  Ticket& operator=(Ticket&& o) noexcept {
    if (this != &o) {
      Release();
      tally_ = std::move(o.tally_);
      key_ = std::move(o.key_);
    }
    return *this;
  }
  ~Ticket() { Release(); }
  explicit operator bool() const { return tally_ != nullptr; }
  void Release() {
    if (!tally_) return;
    auto it = tally_->counts_.find(key_);
    if (it != tally_->counts_.end() && --it->second <= 0) tally_->counts_.erase(it);
    tally_.reset();
  }

 private:
  std::shared_ptr<Counts> tally_;
  std::string key_;
};

}  // namespace server
