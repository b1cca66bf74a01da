#pragma once
// Calls handed to the thread this object lives in, run there in the order
// they were queued. The calls wait in a queue of our own behind a standard
// mutex and Qt only carries a wake-up without data, so the hand-over is one
// that ThreadSanitizer sees (Qt's own event queue is not built with it).

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::ui {

class CallQueue : public QObject {
  Q_OBJECT
 public:
  explicit CallQueue(QObject* parent = nullptr);

  // From any thread: the call runs later on this object's thread.
  void Post(std::function<void()> call);
  // From another thread: runs the call there and returns once it has run.
  // On this object's thread itself it runs the call at once.
  void Send(std::function<void()> call);

 private:
  Q_INVOKABLE void RunNext();

  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace platform::ui
