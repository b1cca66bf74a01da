#pragma once
// One dial sheet's use of the telephony line service: it initialises the
// service when the sheet is built, picks the first line device that speaks
// API version 1.3-1.4 and names itself, opens it, places an interactive
// voice call with the translated number, turns the call's states into the
// sheet's private commands (1025-1033) and drops, deallocates and closes
// when the call ends.
//
// Threads: TapiInitialize, StopCall, TapiShutdown and the service's
// messages run on the user-interface thread; the dialing worker
// (TapiDialThread) runs StartCall and waits in it for the whole call, until
// StopCall ends the wait. One lock guards the object's state; the worker
// holds it except while it waits, and never while the user-interface thread
// would wait for it. Commands and message boxes reach the sink through
// posted calls, and none after the object is destroyed. Destroy the object
// only after the dialing worker has ended.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/LineService.h"
#include "platform/MessageBox.h"

namespace telephony {

// The dial sheet's side: the commands 1025-1033 with their parameter.
class TapiCallSink {
 public:
  virtual ~TapiCallSink() = default;
  virtual void TapiCommand(int id, std::uintptr_t parameter) = 0;
};

class CTapiLine {
 public:
  // The dial string holds 63 characters and its terminator.
  static constexpr std::size_t kDialStringSize = 64;
  static constexpr std::size_t kDevCapsSize = 1264;
  static constexpr std::size_t kAddressCapsSize = 1204;

  // Boxes are owned by owner.
  CTapiLine(TapiCallSink* sink, platform::WindowHandle owner);
  // Shuts the service down; the sink hears nothing more.
  ~CTapiLine();
  CTapiLine(const CTapiLine&) = delete;
  CTapiLine& operator=(const CTapiLine&) = delete;

  // 1 when the service is (already) initialised; text (may be null) becomes
  // the dial string.
  int TapiInitialize(const char* text);
  // Places the call and waits until it is stopped; returns the call-active
  // flag. ticket is StopTicket() as it was when the worker was started: a
  // StopCall made since then ends the call before it begins.
  int StartCall(const std::string& dialString, std::uint64_t ticket);
  // Drops, deallocates and closes; always 1.
  int StopCall();
  int TapiShutdown();
  // 1 for success (0), 0 for anything else; LINEERR_REINIT shuts down.
  int CheckLineResult(std::int32_t code);
  // The text of a line error, for the trace.
  static const char* LineErrorText(std::int32_t code);

  std::uint64_t StopTicket() const;
  bool Initialized() const;
  bool CallActive() const;
  std::uint32_t DeviceCount() const;
  int Device() const;
  std::uint32_t ApiVersion() const;
  std::string DialString() const;

 private:
  using Lock = std::unique_lock<std::recursive_mutex>;
  struct Link;

  std::optional<platform::LineDevCaps> FindLine(Lock& lock, std::uint32_t* apiVersion);
  std::optional<platform::LineDevCaps> QueryDevCaps(std::uint32_t device, std::uint32_t apiVersion);
  std::optional<platform::LineAddressCaps> QueryAddressCaps(std::uint32_t device,
                                                            std::uint32_t address,
                                                            std::uint32_t apiVersion,
                                                            std::uint32_t extension);
  int PlaceCall(Lock& lock, const platform::LineDevCaps& caps);
  std::int32_t WaitForReply(Lock& lock, std::int32_t r, std::uint64_t ticket);
  void OnMessage(std::uint32_t device, std::uint32_t message, std::uintptr_t param1,
                 std::uintptr_t param2, std::uintptr_t param3);
  void OnCallState(std::uint32_t device, std::uintptr_t state, std::uintptr_t mode);
  void Post(int id, std::uintptr_t parameter = 0);
  void Box(const std::string& text);
  // The trace of an error result, and CheckLineResult.
  bool Failed(std::int32_t code);

  std::shared_ptr<Link> link_;
  platform::WindowHandle owner_;
  mutable std::recursive_mutex mutex_;
  std::condition_variable_any changed_;
  std::uint32_t deviceCount_ = 0;
  int device_ = -1;
  std::int32_t request_ = 0;
  std::int32_t requestResult_ = platform::LINEERR_OPERATIONFAILED;
  bool shuttingDown_ = false;
  bool stopping_ = false;
  bool initializing_ = false;
  bool callActive_ = false;
  bool waitFinished_ = false;
  std::uint64_t stopTicket_ = 0;
  std::uint64_t callTicket_ = 0;
  platform::HLineApp usage_ = 0;
  platform::HCall call_ = 0;
  platform::HLine line_ = 0;
  std::uint32_t apiVersion_ = 0;
  std::string dialString_;
};

// The dialing worker: StartCall with the dial string; returns 1.
int TapiDialThread(CTapiLine& line, const std::string& dialString, std::uint64_t ticket);

}  // namespace telephony
