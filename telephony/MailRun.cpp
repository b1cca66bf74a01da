#include "telephony/MailRun.h"

#include <stop_token>

#include "books/BookWorkers.h"
#include "platform/CommandBus.h"

namespace telephony {

std::shared_ptr<MailRun> MailRun::Start(CallLogBook& book, std::shared_ptr<platform::MailPort> port,
                                        MailJob job, std::vector<PreparedMail> mails,
                                        MailRunWindow* window) {
  std::shared_ptr<MailRun> run(new MailRun);
  run->m_window = window;
  // The page's dialing rules stay on the user-interface thread.
  job.translate = nullptr;
  if (job.logCalls && !mails.empty()) book.SetModified();
  auto work = std::make_shared<const Work>(
      Work{&book.Store(), book.Fields(), std::move(port), std::move(job), std::move(mails)});
  book.Workers().Start([run, work](std::stop_token bookStop) {
    // The book closing stops the run like Hang Up.
    const std::stop_callback onBookStop(bookStop, [run] { run->RequestStop(); });
    run->Run(*work);
  });
  return run;
}

void MailRun::Run(const Work& work) {
  std::shared_ptr<MailRun> self = shared_from_this();
  MailSendHooks hooks;
  hooks.stopRequested = [this] { return m_stop.load(); };
  hooks.starting = [self](std::size_t next, std::size_t total) {
    platform::GetCommandBus().Post([self, next, total] {
      if (self->m_window != nullptr) self->m_window->MailProgress(next, total);
    });
  };
  hooks.rowDone = [self](books::RecordId oldId, const books::IndexRow& row) {
    platform::GetCommandBus().Post([self, oldId, row] {
      if (self->m_window != nullptr) self->m_window->MailRowDone(oldId, row);
    });
  };
  const MailJobResult result =
      SendPreparedMail(*work.store, work.fields, *work.port, work.job, work.mails, hooks);
  {
    std::lock_guard lock(m_mutex);
    m_result = result;
    m_done = true;
  }
  m_ended.notify_all();
  platform::GetCommandBus().Post([self] {
    MailRunWindow* window = self->m_window;
    if (window == nullptr) return;
    self->m_window = nullptr;
    window->MailRunEnded(self->Wait());
  });
}

MailJobResult MailRun::Wait() {
  std::unique_lock lock(m_mutex);
  m_ended.wait(lock, [this] { return m_done; });
  return m_result;
}

}  // namespace telephony
