/*
 * Keeps a list of running threads, each with a flag that its thread sets once the work has
 * returned. Start first reaps the ended ones, and the joining calls empty the list. The mutex
 * guards the list alone: joins happen after workers have been moved to a local list, so a worker
 * can still call in here while another thread waits for it.
 */
#include "books/BookWorkers.h"

namespace books {

BookWorkers::~BookWorkers() {
  StopAndJoinAll();
}

void BookWorkers::JoinFinished() {
  std::list<Worker> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
      // Taken before the splice, after which it belongs to the other list and would lead the loop
      // there.
      auto next = std::next(it);
      if (it->done->load()) finished.splice(finished.end(), workers_, it);
      it = next;
    }
  }
  // Joined outside the lock: ~jthread joins.
}

void BookWorkers::Start(std::function<void(std::stop_token)> work) {
  JoinFinished();
  Worker worker;
  // The thread holds its own share of the flag, because worker is moved into the list while the
  // thread may already be running.
  auto done = worker.done;
  worker.thread = std::jthread([work = std::move(work), done](std::stop_token stop) {
    // An exception leaving work would end the program, so work must handle its own.
    work(stop);
    done->store(true);
  });
  std::lock_guard lock(mutex_);
  workers_.push_back(std::move(worker));
}

void BookWorkers::RequestStopAll() {
  std::lock_guard lock(mutex_);
  for (Worker& worker : workers_) worker.thread.request_stop();
}

void BookWorkers::JoinAll() {
  JoinEvery(false);
}

void BookWorkers::JoinEvery(bool stop) {
  for (;;) {
    std::list<Worker> all;
    {
      std::lock_guard lock(mutex_);
      if (workers_.empty()) return;
      // Workers started during the joins land in the emptied list and are picked up by the next
      // round; the loop ends when a round finds none.
      all.swap(workers_);
    }
    if (stop) {
      // Stops are requested of the whole batch before the first join, so the workers wind down
      // side by side instead of one after another.
      for (Worker& worker : all) worker.thread.request_stop();
    }
    for (Worker& worker : all) {
      if (worker.thread.joinable()) worker.thread.join();
    }
  }
}

void BookWorkers::StopAndJoinAll() {
  JoinEvery(true);
}

std::size_t BookWorkers::RunningCount() const {
  std::lock_guard lock(mutex_);
  std::size_t running = 0;
  for (const Worker& worker : workers_) running += worker.done->load() ? 0 : 1;
  return running;
}

}  // namespace books
