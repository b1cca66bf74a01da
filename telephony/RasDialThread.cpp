/*
 * Runs one synchronous remote-access dial on its own thread and posts progress and outcome to the
 * command bus. Posted calls share a Link with the object, so they can run after it is gone, and
 * they reach the sink only while Link still names it. conn_ is passed between worker and Cancel by
 * atomic exchange, so one connection is not hung up by both.
 */
#include "telephony/RasDialThread.h"

#include "platform/CommandBus.h"

namespace telephony {

RasDialThread::RasDialThread(RasDialRequest request, RasDialSink* sink)
    : request_(std::move(request)), link_(std::make_shared<Link>()) {
  link_->sink = sink;
}

// After a finished dial the sink stays attached, so an outcome already posted still arrives, and
// an open connection is left up.
RasDialThread::~RasDialThread() {
  if (!Finished()) Cancel();
  Join();
}

void RasDialThread::Start() {
  // The worker uses this object directly, so it must be joined before the object goes.
  thread_ = std::thread([this] { Run(); });
}

void RasDialThread::Cancel() {
  {
    std::lock_guard lock(link_->mutex);
    // Detached first: once Cancel has this lock, later posted calls find no sink.
    link_->sink = nullptr;
  }
  cancelled_.store(true);
  const platform::HRasConn conn = conn_.exchange(platform::kRasConnCancelled);
  if (conn != 0 && conn != platform::kRasConnCancelled) platform::GetRemoteAccess().RasHangUp(conn);
}

void RasDialThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void RasDialThread::Status(const std::string& text) {
  platform::GetCommandBus().Post([link = link_, text] {
    // Held while the sink runs; being recursive, it lets the sink call Cancel from there.
    std::lock_guard lock(link->mutex);
    if (link->sink != nullptr) link->sink->RasStatus(text);
  });
}

void RasDialThread::Ended(std::uint32_t result, platform::HRasConn conn) {
  platform::GetCommandBus().Post([link = link_, result, conn] {
    std::lock_guard lock(link->mutex);
    if (link->sink != nullptr) link->sink->RasDialEnded(result, conn);
  });
}

void RasDialThread::HangUpOwn() {
  const platform::HRasConn conn = conn_.exchange(0);
  if (conn != 0 && conn != platform::kRasConnCancelled) platform::GetRemoteAccess().RasHangUp(conn);
}

void RasDialThread::Run() {
  platform::RemoteAccess& ras = platform::GetRemoteAccess();
  try {
    platform::RasDialParams params;
    // Each text whole in its field, or no dial.
    if (!params.phoneNumber.Set(request_.number)) {
      Status("The number is too long for remote access.");
      Ended(platform::RAS_ERROR_BAD_NUMBER, 0);
      finished_.store(true);
      return;
    }
    if (!params.userName.Set(request_.user) || !params.password.Set(request_.password)) {
      Status("The user name or password is too long for remote access.");
      Ended(platform::RAS_ERROR_BAD_CREDENTIALS, 0);
      finished_.store(true);
      return;
    }
    params.device = request_.device;
    params.toneDialing = request_.toneDialing;
    Status("Loading RAS libraries.");
    Status("Opening RAS connection.");
    const std::uint32_t r =
        cancelled_.load() ? platform::RAS_ERROR_CANCELLED : ras.RasDial(params, conn_);
    if (r != 0) {
      // A failed dial can still leave a handle that has to be hung up.
      HangUpOwn();
      Status(ras.RasGetErrorString(r));
      Ended(r, 0);
    } else if (cancelled_.load()) {
      // Up just as it was cancelled.
      HangUpOwn();
    } else {
      Status("RAS connection active.");
      platform::RasConnStatus status;
      if (ras.RasGetConnectStatus(conn_.load(), &status) != 0 ||
          status.state != platform::RASCS_Connected)
        Status("RAS Status or Not Connected Error");
      // conn_ keeps the handle, so a Cancel before this report runs still closes the connection.
      Ended(0, conn_.load());
    }
  } catch (...) {
    HangUpOwn();
    Status("Error connecting to RAS.");
    Ended(platform::RAS_ERROR_CANNOT_START, 0);
  }
  finished_.store(true);
}

}  // namespace telephony
