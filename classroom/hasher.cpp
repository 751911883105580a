/*
 * Each worker loops in Work, sleeping until Submit queues a job or Stop sets the flag. One mutex
 * guards the queues, the turn list and the count, which must change together: a client stands in
 * turns_ once, exactly while its deque in jobs_ holds something.
 */
#include "classroom/hasher.h"

namespace classroom {

Hasher::Hasher(int threads, size_t maxWaiting) : maxWaiting_(maxWaiting) {
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

Hasher::~Hasher() { Stop(); }

void Hasher::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    turns_.clear();
    waiting_ = 0;
  }
  ready_.notify_all();
  for (auto& w : workers_)
    if (w.joinable()) w.join();
}

bool Hasher::Submit(const std::string& client, std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || waiting_ >= maxWaiting_) return false;
    auto& mine = jobs_[client];
    // A client with jobs waiting already has its turn. If A queues three and then B one before a
    // worker wakes, they start as A, B, A, A.
    if (mine.empty()) turns_.push_back(client);
    mine.push_back(std::move(job));
    ++waiting_;
  }
  ready_.notify_one();
  return true;
}

void Hasher::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || waiting_ > 0; });
      if (stopping_) return;
      const std::string client = std::move(turns_.front());
      turns_.pop_front();
      auto it = jobs_.find(client);
      job = std::move(it->second.front());
      it->second.pop_front();
      --waiting_;
      if (it->second.empty())
        jobs_.erase(it);
      else
        turns_.push_back(client);
    }
    // Run without the lock, so that Submit and the other workers go on meanwhile.
    job();
  }
}

}  // namespace classroom
