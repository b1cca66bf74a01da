#pragma once
// The worker threads of one book (loader, saver, and later paste, search,
// change, verify and import). Each is registered here when it starts, can be
// asked to stop, and is joined before the book's store is cleared. Workers
// poll their stop token and return soon after a stop is requested; a worker
// whose work must complete (the saver) may ignore it and is waited for.
//
// Never call StopAndJoinAll from one of the book's own workers, and never let
// a worker Send to the user-interface thread: the UI thread joins them.

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace books {

class BookWorkers {
 public:
  BookWorkers() = default;
  ~BookWorkers();
  BookWorkers(const BookWorkers&) = delete;
  BookWorkers& operator=(const BookWorkers&) = delete;

  // Runs work on a new thread. Workers that have ended are joined here.
  void Start(std::function<void(std::stop_token)> work);
  void RequestStopAll();
  // Waits for every worker, including those started while waiting.
  void JoinAll();
  void StopAndJoinAll();
  // Workers whose work has not returned yet.
  std::size_t RunningCount() const;

 private:
  struct Worker {
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread;
  };
  void JoinFinished();
  void JoinEvery(bool stop);

  mutable std::mutex mutex_;
  std::list<Worker> workers_;
};

}  // namespace books
