/*
 * Owns the class's connections and the threads that use them. Open adds the reader connections to
 * the given writer, each read job borrows one through a Lease, and Stop ends the threads before
 * the final checkpoint.
 */
#include "classroom/class_database.h"

#include "server/log.h"

namespace classroom {

std::unique_ptr<Database> Database::Open(boost::asio::io_context& ioc, std::unique_ptr<Store> writer,
                                         std::string& error) {
  std::vector<std::unique_ptr<Store>> readers;
  for (int i = 0; i < kDatabaseReaders; ++i) {
    readers.push_back(writer->Another(error));
    // One failed connection gives up the whole opening, since the pool must match the threads.
    if (!readers.back()) return nullptr;
  }
  return std::unique_ptr<Database>(new Database(ioc, std::move(writer), std::move(readers)));
}

Database::Database(boost::asio::io_context& ioc, std::unique_ptr<Store> writer,
                   std::vector<std::unique_ptr<Store>> readers)
    : free_(std::move(readers)),
      writerStore_(std::move(writer)),
      readers_(ioc, kDatabaseReaders, kDatabaseQueue),
      writer_(ioc, 1, kDatabaseQueue) {}

Database::Lease::Lease(Database& d) : db(d) {
  std::lock_guard<std::mutex> lock(db.mutex_);
  // One connection a reader thread: there is always one free.
  store = std::move(db.free_.back());
  db.free_.pop_back();
}

// Returns the connection even when the job throws.
Database::Lease::~Lease() {
  std::lock_guard<std::mutex> lock(db.mutex_);
  db.free_.push_back(std::move(store));
}

void Database::Stop() {
  readers_.Stop();
  writer_.Stop();
  // Only now is no job using the writer's connection.
  std::string error;
  if (writerStore_ && !writerStore_->Checkpoint(error))
    server::Log("the class database's log could not be moved into it at the end", error);
}

}  // namespace classroom
