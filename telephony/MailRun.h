#pragma once
// A send of mail or faxes on a worker of the book: the messages prepared on
// the user-interface thread go out one by one while the window stays usable.
// The book is marked modified as the run starts when its messages are to be
// logged. A stop (Hang Up, End, the book closing) ends the run once the
// message on its way has been sent and logged; nothing is cut off midway.
//
// Start, Detach and the window's calls belong to the user-interface thread;
// the worker reaches the window only through posted calls, which find
// nothing once the window has detached.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "telephony/MailCall.h"

namespace telephony {

class MailRunWindow {
 public:
  virtual ~MailRunWindow() = default;
  // Message next (from 0) of total is about to go.
  virtual void MailProgress(std::size_t next, std::size_t total) = 0;
  // A message is logged: the row of oldId is to become row.
  virtual void MailRowDone(books::RecordId oldId, const books::IndexRow& row) = 0;
  // The run has ended. The rows told of before are all in result, in order.
  virtual void MailRunEnded(const MailJobResult& result) = 0;
};

class MailRun : public std::enable_shared_from_this<MailRun> {
 public:
  // Starts sending mails on a worker registered with book; window (may be
  // null) hears of the run until it detaches.
  static std::shared_ptr<MailRun> Start(CallLogBook& book, std::shared_ptr<platform::MailPort> port,
                                        MailJob job, std::vector<PreparedMail> mails,
                                        MailRunWindow* window);

  // Asks the run to stop after the message on its way.
  void RequestStop() { m_stop = true; }
  bool StopRequested() const { return m_stop; }
  // Waits for the run's end; its result.
  MailJobResult Wait();
  // No more calls reach the window.
  void Detach() { m_window = nullptr; }

 private:
  MailRun() = default;
  struct Work {
    books::RecordStore* store;
    books::BookFields fields;  // a copy: the worker never reads the book's own
    std::shared_ptr<platform::MailPort> port;
    MailJob job;
    std::vector<PreparedMail> mails;
  };
  void Run(const Work& work);

  std::atomic<bool> m_stop{false};
  MailRunWindow* m_window = nullptr;  // user-interface thread only
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_done = false;
  MailJobResult m_result;
};

}  // namespace telephony
