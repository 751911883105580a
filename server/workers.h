// Work that may wait (the disk, the database, hashing, a process's start) runs
// on a few threads of its own; its result is posted back to the I/O thread,
// where the continuation runs and is destroyed. So a continuation may hold an
// HTTP session or a page: none of them is ever touched by a worker.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace server {

class Workers {
 public:
  // `maxWaiting` jobs may wait for a thread; more are refused (Run is false).
  Workers(boost::asio::io_context& ioc, int threads, size_t maxWaiting);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs `work()` on a worker, then `then(result)` on the I/O thread. False
  // (and nothing run) when the queue is full or the workers have stopped.
  template <class Work, class Then>
  bool Run(Work work, Then then) {
    using Result = std::invoke_result_t<Work&>;
    auto task = std::make_shared<Task<Result>>(std::move(work), std::move(then));
    return Submit(task);
  }
  // Lets the running jobs end and joins the threads; the waiting ones are
  // dropped. Called before the io_context goes.
  void Stop();
  size_t Waiting();

 private:
  struct Job {
    virtual ~Job() = default;
    virtual void Work() = 0;
    virtual void Then() = 0;
  };
  template <class Result>
  struct Task : Job {
    std::function<Result()> work;
    std::function<void(Result)> then;
    std::optional<Result> result;
    template <class W, class T>
    Task(W w, T t) : work(std::move(w)), then(std::move(t)) {}
    void Work() override {
      result.emplace(work());
      work = nullptr;  // what the work held goes here, on the worker
    }
    void Then() override {
      auto t = std::move(then);
      then = nullptr;
      t(std::move(*result));
    }
  };
  bool Submit(std::shared_ptr<Job> job);
  void Loop();

  boost::asio::io_context& ioc_;
  size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::shared_ptr<Job>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server
