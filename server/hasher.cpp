/*
 * Runs jobs on a fixed set of threads that share one queue under a mutex.
 */
#include "server/hasher.h"

namespace server {

Hasher::Hasher(int threads, size_t maxWaiting) : maxWaiting_(maxWaiting) {
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

Hasher::~Hasher() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& w : workers_) w.join();
}

bool Hasher::Submit(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only waiting jobs count towards the limit, not those already running.
    if (jobs_.size() >= maxWaiting_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void Hasher::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping comes before the queue: jobs still waiting are dropped, while the destructor
      // waits for running ones.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run without the lock, so that other workers and Submit go on meanwhile.
    job();
  }
}

}  // namespace server
