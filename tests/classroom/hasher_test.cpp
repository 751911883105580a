// The password checks' queue: one client's many jobs delay another's by one
// job at most, and a full queue refuses.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "classroom/hasher.h"

namespace {

TEST(Hasher, TakesTheClientsInTurn) {
  std::mutex m;
  std::condition_variable cv;
  bool open = false, started = false;
  std::vector<std::string> order;
  int done = 0;
  {
    classroom::Hasher hasher(1, 16);
    auto job = [&](std::string name) {
      return [&, name] {
        std::unique_lock<std::mutex> lock(m);
        started = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });  // the first job holds the thread until all are queued
        order.push_back(name);
        ++done;
        cv.notify_all();
      };
    };
    ASSERT_TRUE(hasher.Submit("flood", job("flood1")));
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return started; });
    }
    for (int i = 2; i <= 4; ++i) ASSERT_TRUE(hasher.Submit("flood", job("flood" + std::to_string(i))));
    ASSERT_TRUE(hasher.Submit("student", job("student")));
    ASSERT_TRUE(hasher.Submit("other", job("other")));
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(hasher.Submit("flood", job("more")));  // 16 waiting
    EXPECT_FALSE(hasher.Submit("late", job("late"))) << "the queue is full";
    {
      std::lock_guard<std::mutex> lock(m);
      open = true;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return done == 17; });
  }
  // flood1 was running when the others came; then each client in turn.
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ((std::vector<std::string>{"flood1", "flood2", "student", "other"}),
            std::vector<std::string>(order.begin(), order.begin() + 4));
}

}  // namespace
