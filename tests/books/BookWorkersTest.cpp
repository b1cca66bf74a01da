/*
 * Checks that StopAndJoinAll and the destructor both ask the workers to stop and return only once
 * their bodies have ended. The counters live on the test's stack, so that wait is also what keeps
 * the references captured by the lambdas valid.
 */
#include "books/BookWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace books {
namespace {

TEST(BookWorkers, StopAndJoinWaitsForEveryWorker) {
  std::atomic<int> stopped{0}, finished{0};
  BookWorkers workers;
  for (int i = 0; i < 3; ++i) {
    workers.Start([&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++stopped;
    });
  }
  // A worker that must complete ignores the request and is waited for.
  workers.Start([&](std::stop_token) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++finished;
  });
  EXPECT_EQ(workers.RunningCount(), 4u);
  workers.StopAndJoinAll();
  EXPECT_EQ(stopped, 3);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(workers.RunningCount(), 0u);
}

TEST(BookWorkers, DestructionStopsAndJoins) {
  std::atomic<bool> ended{false};
  {
    // The inner scope runs the destructor before ended is read.
    BookWorkers workers;
    workers.Start([&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      ended = true;
    });
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace books
