// The class's database off the I/O thread: one writer thread with its own
// connection (whose busy time-out may wait for another process's lock) and a
// few reader threads with one connection each (in WAL mode a reader never
// waits for a writer, so pages and keys go on while the database is locked).
// Results come back to the I/O thread as Workers' do.
#pragma once

#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "classroom/class_store.h"
#include "server/workers.h"

namespace classroom {

// Readers at once: a class's logins and page loads read a row or two each.
constexpr int kDatabaseReaders = 3;
// Requests waiting for the database: every student of a large class asking at
// once, several requests each; beyond it a request is told the server is busy.
constexpr size_t kDatabaseQueue = 8192;

class Database {
 public:
  // Opens the readers' connections beside `writer`; null with the reason when it cannot.
  static std::unique_ptr<Database> Open(boost::asio::io_context& ioc, std::unique_ptr<Store> writer,
                                        std::string& error);
  // `work(Store&)` on a reader (no writes there), then `then(result)` on the
  // I/O thread. False when the queue is full.
  template <class Work, class Then>
  bool Read(Work work, Then then) {
    return readers_.Run(
        [this, work = std::move(work)]() mutable {
          Lease lease(*this);
          return work(*lease.store);
        },
        std::move(then));
  }
  // The same on the one writer.
  template <class Work, class Then>
  bool Write(Work work, Then then) {
    return writer_.Run([this, work = std::move(work)]() mutable { return work(*writerStore_); },
                       std::move(then));
  }
  // Ends the threads (the running jobs first) and moves the log into the database.
  void Stop();

 private:
  Database(boost::asio::io_context& ioc, std::unique_ptr<Store> writer,
           std::vector<std::unique_ptr<Store>> readers);
  // A reader's connection for the length of one job.
  struct Lease {
    explicit Lease(Database& d);
    ~Lease();
    Database& db;
    std::unique_ptr<Store> store;
  };
  std::mutex mutex_;
  std::vector<std::unique_ptr<Store>> free_;  // as many as there are reader threads
  std::unique_ptr<Store> writerStore_;
  server::Workers readers_, writer_;
};

}  // namespace classroom
