#include "qxserver/QXServerThread.h"

#include "network/ServerBinding.h"
#include "network/ServerLibrary.h"
#include "network/ServerRpcDispatch.h"
#include "network/ServerRpcTypes.h"
#include "network/ServerViewLink.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcServer.h"
#include "qxserver/ViewHost.h"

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
  ViewHost host(link_);
  network::ServerLibrary library(host);
  ClientProcedures procedures(library, host);
  network::ServerRpcDispatch dispatch(procedures);
  platform::rpc::RpcServer server(network::ServerInterface(), dispatch);
  // Each way in is tried on its own: a server reachable by one still serves.
  int listening = 0;
  try {
    const std::string address = network::ServerListenAddress();
    const std::uint16_t port = server.ListenTcpOn(address, network::ServerTcpPort());
    link_->AddActivity("Listening on TCP port " + std::to_string(port) +
                       (address.empty() ? " on every interface" : " at " + address));
    ++listening;
  } catch (const platform::rpc::RpcException& e) {
    link_->AddActivity(std::string("Cannot listen on TCP: ") + e.what());
  }
  try {
    server.ListenLocal(network::kLocalEndpoint);
    link_->AddActivity("Listening on the local endpoint " + std::string(network::kLocalEndpoint));
    ++listening;
  } catch (const platform::rpc::RpcException& e) {
    link_->AddActivity(std::string("Cannot listen on the local endpoint: ") + e.what());
  }
  if (listening > 0) server.Start();
  {
    std::unique_lock lock(mutex_);
    // Results nobody fetches go in their time even when no client calls.
    while (!wake_.wait_for(lock, std::chrono::seconds(5), [this] { return quit_; })) {
      lock.unlock();
      library.ExpireIdleResults();
      lock.lock();
    }
  }
  // The view has let go of the link before asking, so no connection still
  // waits on it; Stop closes the endpoints and joins every connection.
  server.Stop();
}

}  // namespace qxserver
