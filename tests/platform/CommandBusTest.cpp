/*
 * Checks when and on which thread calls given to a command bus run. The default bus runs both Post
 * and Send at once, while a ManualCommandBus keeps posted calls until RunPending or RunUntil runs
 * them on the calling thread. A worker's Send blocks until its call has run there, so some thread
 * must be pumping meanwhile.
 */
#include "platform/CommandBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/ManualCommandBus.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

TEST(CommandBus, DefaultBusRunsAtOnce) {
  int runs = 0;
  GetCommandBus().Post([&] { ++runs; });
  GetCommandBus().Send([&] { ++runs; });
  EXPECT_EQ(runs, 2);
}

TEST(ManualCommandBus, PostedCallsWaitForThePump) {
  ManualCommandBus bus;
  ScopedCommandBus installed(bus);
  std::vector<int> order;
  GetCommandBus().Post([&] { order.push_back(1); });
  GetCommandBus().Post([&] {
    order.push_back(2);
    GetCommandBus().Post([&] { order.push_back(4); });  // waits for the next pump
    GetCommandBus().Send([&] { order.push_back(3); });  // on the UI thread: at once
  });
  EXPECT_TRUE(order.empty());
  // The batch is what was queued when the pump began, here two calls. The nested Send runs inside
  // the second and isn't counted; the nested Post stays pending.
  EXPECT_EQ(bus.RunPending(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(bus.PendingCount(), 1u);
  bus.RunPending();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ManualCommandBus, WorkerPostsAndSendsWhileTheTestThreadPumps) {
  ManualCommandBus bus;
  std::vector<int> seen;  // touched on the UI thread only
  std::atomic<bool> finished{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) bus.Post([&, i] { seen.push_back(i); });
    int answer = 0;
    bus.Send([&] {
      ranOn = std::this_thread::get_id();
      answer = static_cast<int>(seen.size());  // every post before it has run
    });
    EXPECT_EQ(answer, 50);
    bool thrown = false;
    try {
      // An exception thrown by a sent call comes back to the thread that sent it, not to the one
      // pumping.
      bus.Send([] { throw std::runtime_error("ui failure"); });
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    EXPECT_TRUE(thrown);
    finished = true;
  });
  // Pumping must come before join: the worker waits inside Send, so joining first would deadlock.
  EXPECT_TRUE(bus.RunUntil([&] { return finished.load(); }, 10s));
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(seen.size(), 50u);
}

TEST(ManualCommandBus, AThrowingPostedCallDoesNotStopTheBatch) {
  ManualCommandBus bus;
  int runs = 0;
  bus.Post([] { throw std::runtime_error("posted failure"); });
  bus.Post([&] { ++runs; });
  // The exception reaches the caller only after the rest of the batch has run, hence one run and
  // an empty queue.
  EXPECT_THROW(bus.RunPending(), std::runtime_error);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(bus.PendingCount(), 0u);
}

TEST(ManualCommandBus, RunUntilGivesUpAfterTheTimeout) {
  ManualCommandBus bus;
  EXPECT_FALSE(bus.RunUntil([] { return false; }, 30ms));
}

}  // namespace
