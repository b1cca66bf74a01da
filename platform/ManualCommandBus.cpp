#include "platform/ManualCommandBus.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace platform {

// A sender waits on its own state until the UI thread has run its call.
struct ManualCommandBus::SendState {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::exception_ptr error;
};

ManualCommandBus::ManualCommandBus() : uiThread_(std::this_thread::get_id()) {}

void ManualCommandBus::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Entry{std::move(call), nullptr});
  }
  queued_.notify_all();
}

void ManualCommandBus::Send(std::function<void()> call) {
  if (IsUiThread()) {
    if (call) call();
    return;
  }
  auto state = std::make_shared<SendState>();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Entry{std::move(call), state});
  }
  queued_.notify_all();
  std::unique_lock wait(state->mutex);
  state->done.wait(wait, [&] { return state->finished; });
  if (state->error) std::rethrow_exception(state->error);
}

std::size_t ManualCommandBus::RunPending() {
  std::deque<Entry> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  // A call that throws does not stop the batch: a sender gets its own
  // exception back; the first exception of a posted call is rethrown here
  // once every call has run.
  std::exception_ptr postedError;
  for (Entry& entry : batch) {
    std::exception_ptr error;
    try {
      if (entry.call) entry.call();
    } catch (...) {
      error = std::current_exception();
    }
    if (!entry.sent) {
      if (error && !postedError) postedError = error;
    } else {
      {
        std::lock_guard lock(entry.sent->mutex);
        entry.sent->finished = true;
        entry.sent->error = error;
      }
      entry.sent->done.notify_all();
    }
  }
  if (postedError) std::rethrow_exception(postedError);
  return batch.size();
}

bool ManualCommandBus::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    RunPending();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    // Wake for new calls, and now and then to look at done() again.
    const auto next =
        std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    queued_.wait_until(lock, next, [&] { return !queue_.empty(); });
    if (std::chrono::steady_clock::now() >= deadline && queue_.empty()) {
      lock.unlock();
      return done();
    }
  }
}

std::size_t ManualCommandBus::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace platform
