// Password hashing off the server's thread: a password hash takes a tenth of
// a second and 64 MiB by design, which must not stall the games' keys. A few
// worker threads take the jobs; when too many wait, new ones are refused.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class Hasher {
 public:
  Hasher(int threads, size_t maxWaiting);
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;
  // Runs `job` on a worker; false (and nothing run) when the queue is full.
  bool Submit(std::function<void()> job);

 private:
  void Work();
  size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace server
