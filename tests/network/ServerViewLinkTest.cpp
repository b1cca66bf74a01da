/*
 * Exercises the handover of requests from a server thread to the view's thread and the ways a
 * waiting request can end. The test thread plays the view: it owns the queue that the link posts
 * to and decides when, or whether, the posted calls run. A std::async thread plays the server and
 * blocks in Send. Each test first waits for a post, then runs the queue, detaches the link, or
 * drops the queue and detaches.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "network/ServerViewLink.h"

namespace {

// The view's thread: runs what was posted when asked.
class ViewQueue {
 public:
  void Post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Runs what is queued; how many ran.
  int RunAll() {
    int ran = 0;
    for (;;) {
      std::function<void()> call;
      {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return ran;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      // Runs with the mutex released, so the call itself or the server thread can post meanwhile
      // without deadlock. Calls added this way are run in the same pass.
      call();
      ++ran;
    }
  }
  std::size_t Waiting() {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  void Drop() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

class CountingRequests : public network::ServerRequests {
 public:
  // Returns the running count, so the first request to reach the view answers 1 and a count of 0
  // proves that none did.
  int ListFiles(std::int32_t) override { return ++lists; }
  bool GetFileInfo(std::int32_t, std::int32_t, network::ServerBookInfo&) override { return false; }
  bool GetFileFields(std::int32_t, std::int32_t, network::ServerBookFields&) override {
    return false;
  }
  bool SearchRecords(const network::ServerSearchQuery&, std::int32_t&) override { return false; }
  int RegisterClient(std::string_view) override { return 0; }
  bool RecordsSent(int, std::int32_t) override { return false; }
  void ForgetClient(std::int32_t) override {}
  std::atomic<int> lists{0};
};

// Returns at the first queued call, whichever it is. Where an activity line is posted before the
// request, that line alone may end the wait, so the caller there keeps running the queue until
// Send returns.
void WaitForPosted(ViewQueue& queue) {
  while (queue.Waiting() == 0) std::this_thread::yield();
}

TEST(ServerViewLinkTest, RequestsRunOnTheViewsThreadAndAreWaitedFor) {
  ViewQueue queue;
  CountingRequests view;
  std::vector<std::string> lines;
  auto link = network::ServerViewLink::Make([&](std::function<void()> c) { queue.Post(c); }, &view,
                                            [&](const std::string& l) { lines.push_back(l); });
  int answer = 0;
  // launch::async forces a separate thread. A deferred task would start only at get(), and the
  // wait for a post before it would never end.
  auto server = std::async(std::launch::async, [&] {
    link->AddActivity("session 1");
    return link->Send([&](network::ServerRequests& r) { answer = r.ListFiles(0); });
  });
  WaitForPosted(queue);
  while (server.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) queue.RunAll();
  EXPECT_TRUE(server.get());
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"session 1"});
}

TEST(ServerViewLinkTest, AWaitingRequestReturnsWhenTheViewDetaches) {
  ViewQueue queue;
  CountingRequests view;
  auto link = network::ServerViewLink::Make([&](std::function<void()> c) { queue.Post(c); }, &view);
  auto server = std::async(std::launch::async, [&] {
    return link->Send([](network::ServerRequests& r) { r.ListFiles(0); });
  });
  WaitForPosted(queue);
  // The view goes: the request it never ran fails, and a late run of the
  // queue does not reach the view.
  link->Detach();
  EXPECT_FALSE(server.get());
  // The call is still queued here, but running it after Detach must leave the view's counter at 0.
  queue.RunAll();
  EXPECT_EQ(view.lists, 0);
  // Later requests fail at once and queue nothing.
  EXPECT_FALSE(link->Send([](network::ServerRequests& r) { r.ListFiles(0); }));
  link->AddActivity("late");
  EXPECT_EQ(queue.Waiting(), 0u);
}

TEST(ServerViewLinkTest, CallsDroppedByAGoneQueueDoNotHangTheServer) {
  ViewQueue queue;
  CountingRequests view;
  auto link = network::ServerViewLink::Make([&](std::function<void()> c) { queue.Post(c); }, &view);
  auto server = std::async(std::launch::async, [&] {
    return link->Send([](network::ServerRequests& r) { r.ListFiles(0); });
  });
  WaitForPosted(queue);
  // Nothing is left that could carry out the request, so Send has to come back with false instead
  // of waiting for an answer.
  queue.Drop();
  link->Detach();
  EXPECT_FALSE(server.get());
}

}  // namespace
