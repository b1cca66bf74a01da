#include "qxserver/QXServerThread.h"

#include "network/ServerViewLink.h"

namespace qxserver {

QXServerThread::QXServerThread(std::shared_ptr<network::ServerViewLink> link)
    : link_(std::move(link)) {
  thread_ = std::thread([this] { Run(); });
}

QXServerThread::~QXServerThread() {
  PostShutdown();
  Join();
}

void QXServerThread::PostQuit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_all();
}

void QXServerThread::PostShutdown() {
  PostQuit();
}

void QXServerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void QXServerThread::Run() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return quit_; });
}

}  // namespace qxserver
