/*
 * Lists modem ports as line devices and runs a placed call on a thread of its own. Devices()
 * records the ports it listed and MakeCall() indexes that record, so a listing has to come first.
 * A Call waits for its port's turn, opens the port, dials, reports states while the line lives,
 * then hangs up and gives the turn back. Drop() comes from other threads; mutex_ guards the two
 * things it shares with the call's thread, the dropped flag and the pointer to the open port.
 */
#include "platform/services/ModemLineProvider.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/DebugTrace.h"
#include "platform/services/TermiosSerialPort.h"

namespace platform::services {

namespace {

// Parsed digits give 0 to 999, so -1 cannot be mistaken for a result, least of all for 0 (OK).
constexpr int kNoReply = -1;

// Reads the modem's next numeric result code, up to wait.
int ReadResult(SerialPort& port, std::chrono::milliseconds wait) {
  // The deadline is fixed once; bytes trickling in do not extend it, since each turn waits only
  // for what is left.
  const auto due = std::chrono::steady_clock::now() + wait;
  std::string reply;
  while (reply.size() < 255) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        due - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !port.WaitForInput(left)) break;
    reply += port.Read(255 - reply.size());
    // A numeric result ends in a carriage return.
    const int code = ModemLineProvider::ResultCode(reply);
    // A digit without its carriage return may be the start of a longer code: "1" followed by "0\r"
    // is 10, not 1.
    if (code != kNoReply && !reply.empty() && reply.back() == '\r') return code;
  }
  DebugTrace("modem reply without a result: " + std::to_string(reply.size()) + " bytes\n");
  // Once the time is up, a code that lacks its carriage return still counts: "3" gives 3, an empty
  // reply gives kNoReply.
  return ModemLineProvider::ResultCode(reply);
}

// A failed write and a silent modem both give kNoReply, so success is only a comparison with 0.
int Command(SerialPort& port, std::string_view command, std::chrono::milliseconds wait) {
  if (!port.Write(std::string(command) + "\r")) return kNoReply;
  return ReadResult(port, wait);
}

}  // namespace

class ModemLineProvider::Call final : public LineProviderCall {
 public:
  Call(std::string devicePath, std::string address, std::shared_ptr<LineCallReport> report,
       ModemPortOpener opener, std::shared_ptr<SerialPortTurns> turns)
      : devicePath_(std::move(devicePath)),
        address_(std::move(address)),
        report_(std::move(report)),
        opener_(std::move(opener)),
        turns_(std::move(turns)) {
    // Started in the constructor's body, when the members Run() uses are already initialised.
    thread_ = std::thread([this] { Run(); });
  }
  ~Call() override {
    // Dropping first makes the thread's loops end; without it the join could last as long as the
    // phone call. The thread works on this object, so it must be joined before the members go.
    Drop();
    if (thread_.joinable()) thread_.join();
  }

  void Drop() override {
    {
      std::lock_guard lock(mutex_);
      dropped_ = true;
      // The lock keeps the port alive here: RunOnPort() sets port_ to null under the same mutex
      // before it closes the port.
      if (port_ != nullptr) port_->Interrupt();
    }
    // Wakes a call still waiting for its port.
    turns_->Wake();
  }
  bool Finished() const override { return finished_.load(); }

 private:
  void Report(std::uint32_t state, std::uint32_t mode = 0) {
    // The mutex is released again before CallState() runs, so a receiver that calls Drop() from
    // there does not deadlock.
    if (!Dropped()) report_->CallState(state, mode);
  }
  bool Dropped() {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

  void Run() {
    // A redial waits for the last call on the port to hang up and close it
    // (bounded by that call's hang-up waits).
    // Hung up before its turn: nothing of it reaches the modem.
    if (turns_->Take(devicePath_, [this] { return Dropped(); })) {
      RunOnPort();
      // Comes after RunOnPort() has returned, when the port object is gone, so the next call does
      // not open a port still held by this one.
      turns_->Release(devicePath_);
    }
    finished_.store(true);
  }

  void RunOnPort() {
    std::string error;
    std::unique_ptr<SerialPort> port =
        opener_ ? opener_(devicePath_, &error) : TermiosSerialPort::Open(devicePath_, &error);
    if (port == nullptr) {
      Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      port_ = port.get();
      // A drop that came while the port was opening found port_ null and interrupted nothing, so
      // it is made up for here.
      if (dropped_) port_->Interrupt();
    }
    Dial(*port);
    // A drop leaves the port interrupted; that is cleared so the hang-up command can still be sent
    // and answered.
    port->ClearInterrupt();
    Command(*port, "ATH0", kHangUpReplyWait);
    {
      std::lock_guard lock(mutex_);
      port_ = nullptr;
    }
    port->Close();
  }

  void Dial(SerialPort& port) {
    port.SetTimeouts({100, 0, 400, 0, 2000});
    const SerialLineSettings line;  // 9600 8N1
    port.Configure(&line);
    port.Purge();
    // The reset's reply is verbose and echoed: only waited for.
    if (port.Write("ATZ\r") && port.WaitForInput(kCommandReplyWait)) port.Read(255);
    if (Dropped()) return;
    // A modem that has just reset may miss the first command: asked twice.
    if (Command(port, "ATE0V0Q0X4", kCommandReplyWait) != 0 && !Dropped() &&
        Command(port, "ATE0V0Q0X4", kCommandReplyWait) != 0) {
      Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL);
      return;
    }
    // A drop during set-up ends up here too: the second attempt is skipped, both reports stay
    // silent and the check below returns before anything is dialed. A modem that stays silent
    // never gets here; it costs up to 15 seconds, three waits of 5, before it is reported
    // unavailable.
    Report(LINECALLSTATE_DIALTONE);
    Report(LINECALLSTATE_DIALING);
    if (Dropped() || !port.Write("ATD" + address_ + ";\r")) return;
    Report(LINECALLSTATE_PROCEEDING);
    const int code = ReadResult(port, kDialReplyWait);
    if (Dropped()) return;
    switch (code) {
      case 0:
      case 1:
        break;
      case 7:
        Report(LINECALLSTATE_BUSY);
        return;
      case 8:
        Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER);
        return;
      case 6:
        Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE);
        return;
      case 3:
        Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
        return;
      case 4:
        Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL);
        return;
      // Takes kNoReply as well as codes without a case of their own, such as 2.
      default:
        Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNKNOWN);
        return;
    }
    Report(LINECALLSTATE_CONNECTED);
    // Off-hook until dropped, or until the line goes.
    while (!Dropped()) {
      // Reading in slices of one second has the drop flag looked at between them. Results other
      // than 3 do not end the call.
      if (ReadResult(port, std::chrono::seconds(1)) == 3) {
        Report(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
        return;
      }
    }
  }

  std::string devicePath_;
  std::string address_;
  std::shared_ptr<LineCallReport> report_;
  ModemPortOpener opener_;
  std::shared_ptr<SerialPortTurns> turns_;
  std::mutex mutex_;
  // Under mutex_; once set it is never cleared, as a call is not used twice.
  bool dropped_ = false;
  SerialPort* port_ = nullptr;  // while open, under mutex_
  // Set as the thread's last step, after the port's turn was released; atomic so that Finished()
  // needs no lock.
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

ModemLineProvider::ModemLineProvider(std::function<std::vector<ModemLinePort>()> ports,
                                     ModemPortOpener opener)
    : ports_(std::move(ports)), opener_(std::move(opener)), turns_(std::make_shared<SerialPortTurns>()) {}

// A device's index is its position in the list. The list is kept in known_, so that an index given
// to MakeCall() means the port the caller saw, even if ports_ would answer differently by then.
std::vector<LineProviderDevice> ModemLineProvider::Devices() {
  std::vector<ModemLinePort> ports = ports_ ? ports_() : std::vector<ModemLinePort>{};
  std::vector<LineProviderDevice> devices;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    LineProviderDevice d;
    d.caps.lineName = "Modem on " + ports[i].portName;
    d.caps.stringFormat = STRINGFORMAT_ASCII;
    d.caps.permanentLineId = static_cast<std::uint32_t>(i);
    d.caps.numAddresses = 1;
    d.caps.bearerModes = LINEBEARERMODE_VOICE | LINEBEARERMODE_DATA;
    d.caps.mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM;
    d.caps.lineFeatures = LINEFEATURE_MAKECALL;
    d.caps.maxRate = 9600;
    d.addressCaps.address = ports[i].portName;
    d.addressCaps.callFeatures = LINECALLFEATURE_DROP;
    devices.push_back(std::move(d));
  }
  known_ = std::move(ports);
  return devices;
}

// Before the first Devices() known_ is empty and every index is refused. The call gets its own
// copies of path and opener.
std::unique_ptr<LineProviderCall> ModemLineProvider::MakeCall(
    std::size_t device, const LineProviderDevice& /*info*/, const std::string& address,
    std::shared_ptr<LineCallReport> report) {
  if (device >= known_.size() || address.empty() || address.size() > kMaxAddress ||
      !DialableAddress(address))
    return nullptr;
  return std::make_unique<Call>(known_[device].devicePath, address, std::move(report), opener_,
                                turns_);
}

// Trace: "ATE0\r\r\n0\r" passes over the echo and two empty lines, then gives 0. At most three
// digits are taken, so "12345" gives 123.
int ModemLineProvider::ResultCode(std::string_view reply) {
  // The first line that begins with a digit; an echoed command is passed over.
  std::size_t at = 0;
  while (at < reply.size()) {
    // Without a line end find_first_of gives npos, which min turns into the end of the reply.
    const std::size_t end = std::min(reply.find_first_of("\r\n", at), reply.size());
    int code = 0;
    std::size_t i = at;
    for (; i < end && i < at + 3 && reply[i] >= '0' && reply[i] <= '9'; ++i)
      code = code * 10 + (reply[i] - '0');
    if (i > at) return code;
    at = end + 1;
  }
  return kNoReply;
}

// An empty address passes, which is why MakeCall() tests for it separately.
bool ModemLineProvider::DialableAddress(std::string_view address) {
  for (const char c : address) {
    const bool ok = (c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == '!' ||
                    c == '@' || c == 'W' || c == 'P' || c == 'T' || c == ' ' || c == '-' ||
                    c == '(' || c == ')';
    if (!ok) return false;
  }
  return true;
}

}  // namespace platform::services
