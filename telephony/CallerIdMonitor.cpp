/*
 * Runs caller identification on a modem port with two worker threads. Start launches the monitor,
 * which opens and tests the modem, starts the reader and sleeps until quit_ is set, by Stop or by
 * the reader as it ends. mutex_ guards quit_ and openPort_, the pointer through which the port is
 * interrupted; the monitor closes the port itself, after the reader is joined or when set-up
 * fails. News for the sink goes out as command-bus posts that share the link, so a post that runs
 * after the monitor is destroyed finds a null sink.
 */
#include "telephony/CallerIdMonitor.h"

#include <cerrno>
#include <cstdlib>

#include "platform/CommandBus.h"
#include "telephony/CallerIdLines.h"

namespace telephony {
namespace {

constexpr const char* kModemReset = "AT&FE0Q0V0X3\r\n";
constexpr const char* kCallerIdQuery = "AT#CID?\r\n";
constexpr const char* kCallerIdOn = "AT#CID=1\r\n";
constexpr const char* kHangUpReset = "ATH0Z\r\n";

// The reply as the number it starts with (after blanks and line ends);
// a reply without digits is no answer at all.
bool ReplyNumber(const std::string& reply, int* number) {
  // "\r\n0\r\n" gives 0 and "\r\n4\r\n" gives 4, while "ERROR" or an empty reply returns false and
  // leaves *number alone.
  std::size_t at = reply.find_first_not_of(" \r\n\t");
  if (at == std::string::npos || reply[at] < '0' || reply[at] > '9') return false;
  *number = std::atoi(reply.c_str() + at);
  return true;
}

}  // namespace

CallerIdMonitor::CallerIdMonitor(std::string portName, CallerIdSink* sink, SerialPortOpener opener)
    : portName_(std::move(portName)), opener_(std::move(opener)), link_(std::make_shared<Link>()) {
  link_->sink = sink;
}

// Detaching first makes posts still queued do nothing. The link's mutex is recursive so that a
// sink may destroy the monitor from inside MonitorEnded, when this same thread already holds it.
CallerIdMonitor::~CallerIdMonitor() {
  Detach();
  Stop();
  Join();
}

void CallerIdMonitor::Start() {
  // Call this once: assigning to a std::thread that is still joinable terminates the program.
  monitor_ = std::thread([this] { MonitorRun(); });
}

void CallerIdMonitor::InterruptPort() {
  if (openPort_ != nullptr) openPort_->Interrupt();
}

void CallerIdMonitor::Stop() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  InterruptPort();
  wake_.notify_all();
}

void CallerIdMonitor::SuspendListening() {
  std::lock_guard lock(mutex_);
  // The port counts as closed from here: the shutdown has none to close.
  InterruptPort();
  openPort_ = nullptr;
}

void CallerIdMonitor::Detach() {
  std::lock_guard lock(link_->mutex);
  link_->sink = nullptr;
}

void CallerIdMonitor::Join() {
  if (monitor_.joinable()) monitor_.join();
}

void CallerIdMonitor::Post(std::string line) {
  platform::GetCommandBus().Post([link = link_, line = std::move(line)] {
    std::lock_guard lock(link->mutex);
    if (link->sink != nullptr) link->sink->DebugLine(line);
  });
}

bool CallerIdMonitor::SetupModemPort() {
  std::string error;
  errno = 0;
  std::unique_ptr<platform::SerialPort> port = opener_ ? opener_(portName_, &error) : nullptr;
  const int lastError = errno;
  if (port == nullptr) {
    Post("Error opening modem on " + portName_ + ", return=" + std::to_string(lastError) + ".");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    port_ = std::move(port);
    openPort_ = port_.get();
    // A Stop that came before openPort_ was set had no port to interrupt, so its request is passed
    // on here.
    if (quit_) openPort_->Interrupt();
  }
  platform::SerialPort& p = *port_;
  if (p.ClearToSend() == platform::ModemLine::kOff) {
    {
      std::lock_guard lock(mutex_);
      openPort_ = nullptr;
    }
    p.Close();
    Post("Clear to send not set on modem.");
    return false;
  }
  auto fail = [&](const std::string& line) {
    p.ClearInterrupt();
    p.Write(kHangUpReset);
    p.Purge();
    {
      std::lock_guard lock(mutex_);
      openPort_ = nullptr;
    }
    p.Close();
    Post(line);
    return false;
  };
  p.SetTimeouts({400, 200, 1, 400, 1});
  platform::SerialLineSettings line;  // 9600 8N1, no flow control
  line.dtr = false;
  line.rts = false;
  if (!p.Configure(&line)) return fail("Error setting up port " + portName_);

  if (!p.Write(kModemReset)) return fail("Error setting up port " + portName_);
  // The answer to the reset is read and dropped, so that it is not taken for the answer to the
  // query.
  if (p.WaitForInput(kReplyWait)) p.Read(100);
  if (!p.Write(kCallerIdQuery)) return fail("Error setting up port " + portName_);
  std::string reply;
  if (p.WaitForInput(kReplyWait)) reply = p.Read(100);
  int code = -1;
  if (!ReplyNumber(reply, &code) || code != 0) return fail("Modem does not support caller id.");
  Post("Modem listening for incomming calls...");
  return true;
}

void CallerIdMonitor::MonitorRun() {
  if (!SetupModemPort()) {
    Post("Error accessing communications port.");
  } else {
    port_->Write(kCallerIdOn);
    reader_ = std::thread([this] { ReaderRun(); });
    {
      std::unique_lock lock(mutex_);
      // The predicate is tested before sleeping, so a quit_ set before this point is not missed.
      wake_.wait(lock, [this] { return quit_; });
    }
    Post("Shutdown of CID requested.");
    bool wasOpen = false;
    {
      std::lock_guard lock(mutex_);
      // False after SuspendListening, which has already cleared openPort_; the closing trace line
      // is then left out.
      wasOpen = openPort_ != nullptr;
      InterruptPort();
      openPort_ = nullptr;
    }
    // The reader uses the port without holding mutex_, so it must have ended before the port is
    // closed.
    if (reader_.joinable()) reader_.join();
    port_->Close();
    if (wasOpen) Post("Shutdown of CID return=1");
  }
  finished_.store(true);
  platform::GetCommandBus().Post([link = link_] {
    std::lock_guard lock(link->mutex);
    if (link->sink != nullptr) link->sink->MonitorEnded();
  });
}

void CallerIdMonitor::ReaderRun() {
  platform::SerialPort& port = *port_;
  CallerIdLines lines;
  while (!port.Interrupted()) {
    // With kReadPoll at 500 ms, a wait that fails after 500 ms is plain silence and is repeated,
    // while one that fails after 10 ms, below the 250 ms half, ends the reader.
    const auto began = std::chrono::steady_clock::now();
    if (!port.WaitForInput(kReadPoll)) {
      // An early return without an interrupt: the line is gone.
      if (port.Interrupted() || std::chrono::steady_clock::now() - began < kReadPoll / 2) break;
      continue;
    }
    for (const std::string& number : lines.Feed(port.Read(1024))) {
      Post("callerid info=" + number);
      platform::GetCommandBus().Post([link = link_, number] {
        std::lock_guard lock(link->mutex);
        if (link->sink != nullptr) link->sink->CallerNumber(number);
      });
    }
  }
  // The port was closed or stopped: the monitor ends too.
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_all();
}

}  // namespace telephony
