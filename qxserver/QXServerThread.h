#pragma once
// The server library's thread: it serves the books of this copy to the
// network while it runs, asking the server view through the link for what
// it answers, and ends when asked to quit or shut down. At most one runs per
// process; it is started and stopped on the user-interface thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "qxserver/QXServerExport.h"

namespace network {
class ServerViewLink;
}

namespace qxserver {

class QXSERVER_EXPORT QXServerThread {
 public:
  // Starts the thread at once.
  explicit QXServerThread(std::shared_ptr<network::ServerViewLink> link);
  // Shuts the thread down and joins it.
  ~QXServerThread();
  QXServerThread(const QXServerThread&) = delete;
  QXServerThread& operator=(const QXServerThread&) = delete;

  // Ask the thread to end (Stop, and the view going); neither waits.
  void PostQuit();
  void PostShutdown();
  // Waits until the thread has ended and let go of everything it listened
  // on, so that a new thread can listen there at once.
  void Join();

 private:
  void Run();

  std::shared_ptr<network::ServerViewLink> link_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace qxserver
