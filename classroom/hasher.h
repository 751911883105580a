// Password hashing off the server's thread: a password hash takes a tenth of
// a second and 64 MiB by design, which must not stall the games' keys. A few
// worker threads take the jobs, one from each client in turn, so that a
// client with many jobs waiting delays another by one job at most; when too
// many wait, new ones are refused.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace classroom {

class Hasher {
 public:
  Hasher(int threads, size_t maxWaiting);
  ~Hasher();
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;
  // Runs `job` on a worker among the jobs of `client`; false (and nothing
  // run) when the queue is full.
  bool Submit(const std::string& client, std::function<void()> job);
  // Lets the running jobs end and joins the threads; the waiting ones are dropped.
  void Stop();

 private:
  void Work();
  size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, std::deque<std::function<void()>>> jobs_;  // by client
  std::deque<std::string> turns_;  // clients with jobs waiting, in the order they are served
  size_t waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace classroom
