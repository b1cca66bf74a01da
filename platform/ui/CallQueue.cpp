/*
 * Runs queued functions on the thread the object lives in: Post stores a call under the mutex and
 * then queues one RunNext, which takes one call out. Send builds on Post and blocks on a condition
 * variable until its call has run.
 */
#include "platform/ui/CallQueue.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>

namespace platform::ui {

CallQueue::CallQueue(QObject* parent) : QObject(parent) {}

void CallQueue::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // By name: Qt builds and frees the event itself, holding none of our data.
  QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void CallQueue::Send(std::function<void()> call) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  // Shared ownership keeps the mutex alive when the sender returns while the runner is still
  // unlocking it.
  auto done = std::make_shared<Done>();
  Post([&call, done] {
    call();
    std::lock_guard lock(done->mutex);
    done->done = true;
    done->ended.notify_all();
  });
  std::unique_lock lock(done->mutex);
  done->ended.wait(lock, [&] { return done->done; });
}

void CallQueue::RunNext() {
  std::function<void()> call;
  {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) return;
    call = std::move(calls_.front());
    calls_.pop_front();
  }
  // Runs outside the lock, so the call may itself use Post.
  call();
}

}  // namespace platform::ui
