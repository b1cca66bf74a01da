#include "telephony/TapiLine.h"

#include "platform/CommandBus.h"
#include "platform/DebugTrace.h"

namespace telephony {

using namespace platform;

// Shared with posted commands and service callbacks, which may outlive the line; both check the
// pointers under the mutex. The mutex is recursive so that a sink called under it can come back
// into the line.
struct CTapiLine::Link {
  std::recursive_mutex mutex;
  CTapiLine* line = nullptr;
  TapiCallSink* sink = nullptr;
};

namespace {

LineService& Service() {
  return GetLineService();
}

void Trace(const std::string& text) {
  DebugTrace(text);
}

// The call parameters of an interactive voice call on address 0, text as
// the displayable address.
LineCallParams BuildCallParams(const std::string& text) {
  LineCallParams params;
  params.bearerMode = LINEBEARERMODE_VOICE;
  params.mediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
  // BLOCKID asks for the caller's identity to be withheld from the called party.
  params.callParamFlags = LINECALLPARAMFLAGS_IDLE | LINECALLPARAMFLAGS_BLOCKID |
                          LINECALLPARAMFLAGS_ORIGOFFHOOK | LINECALLPARAMFLAGS_DESTOFFHOOK;
  params.addressMode = LINEADDRESSMODE_ADDRESSID;
  params.addressId = 0;
  params.displayableAddress = text;
  return params;
}

const char* DisconnectTrace(std::uintptr_t mode) {
  switch (mode) {
    case LINEDISCONNECTMODE_NORMAL:
      return "Remote Party Disconnected";
    case LINEDISCONNECTMODE_UNKNOWN:
      return "Disconnected: Unknown reason";
    case LINEDISCONNECTMODE_REJECT:
      return "Remote Party rejected call";
    case LINEDISCONNECTMODE_PICKUP:
      return "Disconnected: Local phone picked up";
    case LINEDISCONNECTMODE_FORWARDED:
      return "Disconnected: Forwarded";
    case LINEDISCONNECTMODE_BUSY:
      return "Disconnected: Busy";
    case LINEDISCONNECTMODE_NOANSWER:
      return "Disconnected: No Answer";
    case LINEDISCONNECTMODE_BADADDRESS:
      return "Disconnected: Bad Address";
    case LINEDISCONNECTMODE_UNREACHABLE:
      return "Disconnected: Unreachable";
    case LINEDISCONNECTMODE_CONGESTION:
      return "Disconnected: Congestion";
    case LINEDISCONNECTMODE_INCOMPATIBLE:
      return "Disconnected: Incompatible";
    case LINEDISCONNECTMODE_UNAVAIL:
      return "Disconnected: Unavail";
    case LINEDISCONNECTMODE_NODIALTONE:
      return "Disconnected: No Dial Tone";
    default:
      return "Disconnected: LINECALLSTATE; Bad Reason";
  }
}

}  // namespace

const char* CTapiLine::LineErrorText(std::int32_t code) {
  switch (code) {
    case LINEERR_BADDEVICEID:
      return "Line error : Bad device ID.";
    case LINEERR_INCOMPATIBLEAPIVERSION:
      return "Line error : Incompatible API version.";
    case LINEERR_INCOMPATIBLEEXTVERSION:
      return "Line error : incopatible extwension version.";
    case LINEERR_INIFILECORRUPT:
    case LINEERR_INVALCARD:
    case LINEERR_INVALLOCATION:
      return "Line error : values in INI file are invalid.";
    case LINEERR_INVALAPPHANDLE:
      return "Line error : invalid APP handle.";
    case LINEERR_INVALPOINTER:
      return "Line error : invalid pointer.";
    case LINEERR_NODEVICE:
      return "Line error : no device.";
    case LINEERR_NODRIVER:
      return "Line error : problems with your Telephony device driver.";
    case LINEERR_NOMEM:
      return "Line error : Out of memory, Cancelling action.";
    case LINEERR_OPERATIONFAILED:
      return "Line error : TAPI operation failed.";
    case LINEERR_OPERATIONUNAVAIL:
      return "Line error : operation unavailable.";
    case LINEERR_RESOURCEUNAVAIL:
      return "Line error : TAPI resource is unavailable at this time.";
    case LINEERR_STRUCTURETOOSMALL:
      return "Line error : structure too small.";
    case LINEERR_UNINITIALIZED:
      return "Line error : uninitialized.";
    case LINEERR_NOMULTIPLEINSTANCE:
      return "Line error : Remove one of the copies of Telephony driver.";
    default:
      return "Line error : Unidentified TAPI error...";
  }
}

CTapiLine::CTapiLine(TapiCallSink* sink, WindowHandle owner)
    : link_(std::make_shared<Link>()), owner_(owner) {
  link_->line = this;
  link_->sink = sink;
}

CTapiLine::~CTapiLine() {
  // Shuts down before taking Link's mutex: ending a call may wait for a state message, and its
  // callback needs that mutex and a line still set. Taking the mutex afterwards waits out a
  // callback in progress.
  TapiShutdown();
  std::lock_guard lock(link_->mutex);
  link_->line = nullptr;
  link_->sink = nullptr;
}

void CTapiLine::Post(int id, std::uintptr_t parameter) {
  GetCommandBus().Post([link = link_, id, parameter] {
    std::lock_guard lock(link->mutex);
    if (link->sink != nullptr) link->sink->TapiCommand(id, parameter);
  });
}

void CTapiLine::Box(const std::string& text) {
  // The check is made under the lock but the box is shown outside it, so an open box does not hold
  // up the service's callbacks. owner is copied because the line may be gone by then.
  GetCommandBus().Post([link = link_, owner = owner_, text] {
    {
      std::lock_guard lock(link->mutex);
      if (link->line == nullptr) return;
    }
    ShowMessageBox(owner, text, "", MessageIcon::None);
  });
}

// True for every code but 0, positive ones included, so request numbers must not be passed here.
// It may shut the service down through CheckLineResult; the handles are then 0 on return.
bool CTapiLine::Failed(std::int32_t code) {
  if (code < 0) Trace(std::string(LineErrorText(code)) + "\n");
  return CheckLineResult(code) == 0;
}

int CTapiLine::CheckLineResult(std::int32_t code) {
  if (code == 0) return 1;
  // The service asks its users to shut down before it can restart. usage_ becomes 0, and the next
  // StartCall initializes anew.
  if (code == LINEERR_REINIT) TapiShutdown();
  return 0;
}

int CTapiLine::TapiInitialize(const char* text) {
  Lock lock(mutex_);
  if (usage_ != 0) return 1;
  // mutex_ is held throughout, so this can be seen set only by a call nested inside lineInitialize
  // on the same thread.
  if (initializing_) return 0;
  initializing_ = true;
  // A weak pointer, so a callback kept by the service does not keep Link alive.
  std::weak_ptr<Link> weak = link_;
  auto callback = [weak](std::uint32_t device, std::uint32_t message, std::uintptr_t,
                         std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3) {
    const std::shared_ptr<Link> link = weak.lock();
    if (!link) return;
    std::lock_guard guard(link->mutex);
    if (link->line != nullptr) link->line->OnMessage(device, message, p1, p2, p3);
  };
  HLineApp app = 0;
  std::uint32_t count = 0;
  const std::int32_t r = Service().lineInitialize(&app, callback, "Corvella", &count);
  if (r == 0 && count == 0) {
    // Initialization itself succeeded, so it has to be undone; usage_ stays 0 and a later call
    // tries again.
    Service().lineShutdown(app);
    Box("There are no telephony devices installed.");
    initializing_ = false;
    return 0;
  }
  if (r != 0) {
    Trace("lineInitialize unhandled error\n");
    initializing_ = false;
    return 0;
  }
  usage_ = app;
  deviceCount_ = count;
  Trace("Tapi initialized.\n");
  if (text != nullptr) dialString_ = std::string(text).substr(0, kDialStringSize - 1);
  initializing_ = false;
  return 1;
}

// ticket is the StopTicket value read when the dial was requested. If that was 5 and a hang-up has
// since made it 6, the dial is dropped here without touching the line.
int CTapiLine::StartCall(const std::string& dialString, std::uint64_t ticket) {
  Lock lock(mutex_);
  // Hung up before this worker came to dial.
  if (ticket != stopTicket_) return 0;
  if (callActive_) {
    Box("A call is already being handled.");
    return 0;
  }
  if (usage_ == 0 && TapiInitialize(nullptr) == 0) return 0;
  if (deviceCount_ < 1) return 0;
  // A number cut to fit would reach someone else.
  if (dialString.size() >= kDialStringSize) {
    Trace("Dial string too long\n");
    return 0;
  }
  // Set before the line is opened: StopCall returns early without it and would leave an open line
  // behind.
  callActive_ = true;
  callTicket_ = ticket;
  dialString_ = dialString;

  std::uint32_t version = 0;
  const std::optional<LineDevCaps> caps = FindLine(lock, &version);
  if (!caps) {
    Trace("Error on Requested line\n");
  } else if ((caps->bearerModes & LINEBEARERMODE_VOICE) == 0) {
    Box("The selected line doesn't support VOICE capabilities");
  } else if ((caps->lineFeatures & LINEFEATURE_MAKECALL) == 0) {
    Box("The selected line doesn't support MAKECALL capabilities");
  } else if ((caps->mediaModes & LINEMEDIAMODE_INTERACTIVEVOICE) == 0) {
    Box("The selected line doesn't support INTERACTIVE VOICE capabilities");
  } else {
    // LINECALLPRIVILEGE_NONE opens the line for outgoing calls alone.
    const std::int32_t r =
        Service().lineOpen(usage_, static_cast<std::uint32_t>(device_), &line_, apiVersion_, 0, 0,
                           LINECALLPRIVILEGE_NONE, 0, nullptr);
    if (r == LINEERR_ALLOCATED || r == LINEERR_RESOURCEUNAVAIL) {
      StopCall();
      Trace(
          "Line is already in use by a non-TAPI application or by another TAPI Service "
          "Provider.\n");
    } else if (r != 0) {
      Trace("Unable to Use Line\n");
      // May already have shut the service down and stopped the call; the StopCall below then finds
      // nothing active and just returns.
      Failed(r);
      StopCall();
    } else if (PlaceCall(lock, *caps) == 1) {
      Trace("lineMakeCall succeeded.\n");
    } else {
      Trace("lineMakeCall failed.\n");
      StopCall();
    }
  }
  return callActive_ ? 1 : 0;
}

// Takes the first device that agrees on a version from 1.3 to 1.4, has a name and reports its
// strings in ASCII. The lock parameter marks that the caller holds mutex_.
std::optional<LineDevCaps> CTapiLine::FindLine(Lock& /*lock*/, std::uint32_t* apiVersion) {
  device_ = -1;
  // usage_ is tested on each round because Failed can shut the service down in the middle of the
  // search.
  for (std::uint32_t d = 0; d < deviceCount_ && device_ < 0 && usage_ != 0; ++d) {
    std::uint32_t version = 0;
    std::uint64_t extension = 0;
    const std::int32_t r = Service().lineNegotiateAPIVersion(
        usage_, d, kLineApiVersion13, kLineApiVersion14, &version, &extension);
    if (Failed(r) || version == 0) continue;
    std::optional<LineDevCaps> caps = QueryDevCaps(d, version);
    if (caps && !caps->lineName.empty() && caps->stringFormat == STRINGFORMAT_ASCII) {
      Trace("Name of device is: " + caps->lineName + "\n");
      device_ = static_cast<int>(d);
      apiVersion_ = version;
      *apiVersion = version;
      return caps;
    }
  }
  // No device chosen: nothing to check or open.
  return std::nullopt;
}

std::optional<LineDevCaps> CTapiLine::QueryDevCaps(std::uint32_t device, std::uint32_t apiVersion) {
  LineDevCaps caps;
  if (Failed(Service().lineGetDevCaps(usage_, device, apiVersion, 0, &caps))) {
    Trace("lineGetDevCaps unhandled error\r\n");
    return std::nullopt;
  }
  return caps;
}

std::optional<LineAddressCaps> CTapiLine::QueryAddressCaps(std::uint32_t device,
                                                           std::uint32_t address,
                                                           std::uint32_t apiVersion,
                                                           std::uint32_t extension) {
  LineAddressCaps caps;
  if (Failed(Service().lineGetAddressCaps(usage_, device, address, apiVersion, extension, &caps))) {
    Trace("lineGetAddressCaps unhandled error\n");
    return std::nullopt;
  }
  return caps;
}

int CTapiLine::PlaceCall(Lock& lock, const LineDevCaps& /*caps*/) {
  // The capabilities themselves are not used; being able to read them for address 0 is the
  // condition for dialing.
  if (!QueryAddressCaps(static_cast<std::uint32_t>(device_), 0, apiVersion_, 0)) return 0;
  const LineCallParams params = BuildCallParams(dialString_);
  const std::int32_t made = Service().lineMakeCall(line_, &call_, dialString_, 0, &params);
  // Only negative values are errors; a positive one is the number of the pending request.
  if (made < 0) Failed(made);
  const std::int32_t r = WaitForReply(lock, made, callTicket_);
  if (r == 1) {
    Trace("While Dialing, WaitForReply aborted.\n");
    return 0;
  }
  if (r != 0) {
    Trace("lineMakeCall unhandled error\n");
    return 0;
  }
  return 1;
}

// An r of 0 or below leaves nothing to wait for and is returned at once. For a positive r the wait
// releases mutex_, so that OnMessage and StopCall can get in, and lasts until the ticket moves or
// the call is no longer active.
std::int32_t CTapiLine::WaitForReply(Lock& lock, std::int32_t r, std::uint64_t ticket) {
  waitFinished_ = false;
  if (r <= 0) {
    waitFinished_ = true;
    return r;
  }
  request_ = r;
  // Returned when a stop ends the wait; being neither 0 nor 1, it makes PlaceCall report failure.
  requestResult_ = LINEERR_OPERATIONFAILED;
  // No busy polling: every change that can end the wait notifies.
  changed_.wait(lock, [&] {
    return stopTicket_ != ticket || (call_ != 0 && (!callActive_ || waitFinished_));
  });
  waitFinished_ = true;
  if (stopTicket_ != ticket) return requestResult_;
  return 1;
}

void CTapiLine::OnMessage(std::uint32_t device, std::uint32_t message, std::uintptr_t param1,
                          std::uintptr_t param2, std::uintptr_t /*param3*/) {
  Lock lock(mutex_);
  switch (message) {
    case LINE_CALLSTATE:
      Trace("LINE_CALLSTATE ...\n");
      OnCallState(device, param1, param2);
      break;
    case LINE_CLOSE:
      Trace("LINE_CLOSE ...\n");
      // The service has already closed the line. Clearing both handles first makes StopCall skip
      // the drop, the deallocation and the close, and just reset the state.
      line_ = 0;
      call_ = 0;
      StopCall();
      break;
    case LINE_REPLY:
      Trace(param2 != 0 ? "LINE_REPLY error\n" : "LINE_REPLY: successfully replied.\n");
      break;
    case LINE_CREATE:
      Trace("LINE_CREATE ...\n");
      // Device numbers start at 0, so a new device 2 raises a count of 2 to 3 and FindLine will
      // look at it too.
      if (param1 >= deviceCount_) deviceCount_ = static_cast<std::uint32_t>(param1 + 1);
      break;
    default:
      Trace("lineCallbackFunc message ignored\n");
      break;
  }
}

void CTapiLine::OnCallState(std::uint32_t device, std::uintptr_t state, std::uintptr_t mode) {
  // For this message device carries the call's handle. The test keeps late messages of an earlier
  // call from stopping the present one.
  if (call_ == 0 || device != call_) {
    Trace("LINE_CALLSTATE: Unknown device ID ");
    return;
  }
  // Idle, busy, special information and disconnected end the call; there StopCall comes before the
  // command, so the hang-up is at least under way when the sink hears of it. The other states
  // leave the call up.
  switch (state) {
    case LINECALLSTATE_IDLE:
      Trace("Line idle\n");
      StopCall();
      Post(1030);
      break;
    case LINECALLSTATE_DIALTONE:
      Trace("Dial Tone\n");
      Post(1025);
      break;
    case LINECALLSTATE_DIALING:
      Trace("Dialing\n");
      Post(1026);
      break;
    case LINECALLSTATE_RINGBACK:
      Trace("RingBack\n");
      Post(1028);
      break;
    case LINECALLSTATE_BUSY:
      Trace("Line busy, shutting down\n");
      StopCall();
      Post(1029);
      break;
    case LINECALLSTATE_SPECIALINFO:
      Trace("Special Info, probably couldn't dial number\n");
      StopCall();
      Post(1031);
      break;
    case LINECALLSTATE_CONNECTED:
      Trace("Connected!\n");
      Post(1033);
      break;
    case LINECALLSTATE_PROCEEDING:
      Trace("Proceeding\n");
      Post(1027);
      break;
    case LINECALLSTATE_DISCONNECTED:
      Trace(std::string(DisconnectTrace(mode)) + "\n");
      StopCall();
      Post(1032, mode);
      break;
    default:
      Trace("Unhandled LINECALLSTATE message\n");
      break;
  }
}

int CTapiLine::StopCall() {
  Lock lock(mutex_);
  // Advanced even with no call active, so that a dial requested earlier but not yet begun gives up
  // in StartCall.
  ++stopTicket_;
  changed_.notify_all();
  // While the drop below waits, an idle message calls StopCall again. That call ends here, so
  // nothing is dropped twice, but its ticket change has already released the wait.
  if (stopping_ || !callActive_) return 1;
  stopping_ = true;
  Trace("Stopping Call in progress\n");
  if (call_ != 0) {
    LineCallStatus status;
    const std::int32_t r = Service().lineGetCallStatus(call_, &status);
    if (r != 0 || status.callState != LINECALLSTATE_IDLE) {
      // Drop, deallocate and close go in this order: a call has to be idle before its handle can
      // be given back. An idle call needs no drop, while one whose state cannot be read is dropped
      // to be sure.
      WaitForReply(lock, Service().lineDrop(call_, nullptr, 0), stopTicket_);
      Trace("Call Dropped.\n");
    }
    if (Service().lineDeallocateCall(call_) != 0) Trace("lineDeallocateCall unhandled error\n");
    Trace("Call Deallocated.\n");
  }
  if (line_ != 0) {
    if (Service().lineClose(line_) != 0) Trace("lineClose unhandled error\n");
    Trace("Line Closed.\n");
  }
  call_ = 0;
  line_ = 0;
  callActive_ = false;
  stopping_ = false;
  Trace("Call stopped\n");
  // Wakes waiters again, now that callActive_ is false.
  changed_.notify_all();
  return 1;
}

// Stops the call first, while its handles still belong to a running service. shuttingDown_ turns
// away a second shutdown that comes in while StopCall waits with mutex_ released.
int CTapiLine::TapiShutdown() {
  Lock lock(mutex_);
  if (usage_ == 0 || shuttingDown_) return 1;
  shuttingDown_ = true;
  StopCall();
  if (Service().lineShutdown(usage_) != 0) Trace("lineShutdown unhandled error\n");
  callActive_ = false;
  usage_ = 0;
  call_ = 0;
  line_ = 0;
  deviceCount_ = 0;
  shuttingDown_ = false;
  Trace("TAPI uninitialized.\n");
  changed_.notify_all();
  return 1;
}

// Read this before starting the dialing worker and pass it on to StartCall, so that a hang-up in
// between is noticed.
std::uint64_t CTapiLine::StopTicket() const {
  Lock lock(mutex_);
  return stopTicket_;
}
bool CTapiLine::Initialized() const {
  Lock lock(mutex_);
  return usage_ != 0;
}
bool CTapiLine::CallActive() const {
  Lock lock(mutex_);
  return callActive_;
}
std::uint32_t CTapiLine::DeviceCount() const {
  Lock lock(mutex_);
  return deviceCount_;
}
int CTapiLine::Device() const {
  Lock lock(mutex_);
  return device_;
}
std::uint32_t CTapiLine::ApiVersion() const {
  Lock lock(mutex_);
  return apiVersion_;
}
std::string CTapiLine::DialString() const {
  Lock lock(mutex_);
  return dialString_;
}

// Body of the dialing worker; line must outlive it. The result is 1 whatever StartCall returned,
// so the course of the call is learned from the sink's commands.
int TapiDialThread(CTapiLine& line, const std::string& dialString, std::uint64_t ticket) {
  line.StartCall(dialString, ticket);
  return 1;
}

}  // namespace telephony
