/*
 * Keeps a bounded queue of jobs under one mutex: Submit adds a job and wakes a thread, and Loop
 * runs its Work with the mutex free, then posts its Then to the io_context.
 */
#include "server/workers.h"

namespace server {

Workers::Workers(boost::asio::io_context& ioc, int threads, size_t maxWaiting)
    : ioc_(ioc), maxWaiting_(maxWaiting) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

Workers::~Workers() { Stop(); }

// Waiting jobs are taken out under the lock but destroyed as this returns, after the joins, so
// their destructors run on the calling thread with the mutex free. A second call finds no threads
// left to join.
void Workers::Stop() {
  std::deque<std::shared_ptr<Job>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  ready_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

size_t Workers::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

bool Workers::Submit(std::shared_ptr<Job> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || jobs_.size() >= maxWaiting_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

void Workers::Loop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job->Work();
    boost::asio::post(ioc_, [job] { job->Then(); });
  }
}

}  // namespace server
