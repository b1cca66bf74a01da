/*
 * Plays the modem end of a serial line from one background thread. Run polls the terminal's master
 * side, gathers bytes into lines and passes each to HandleLine, which updates the modem state and
 * replies through Send. A dial gets no reply there: it leaves a code and a due time, and Run sends
 * the result once that time passes. Settings, the trace callback and the received data are shared
 * with callers under mutex_, while the command state belongs to the thread and takes no lock.
 */
#include "tools/modemsim/HayesModemSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace modemsim {

namespace {

const char* VerboseText(int code) {
  switch (code) {
    case 0:
      return "OK";
    case 1:
      return "CONNECT";
    case 3:
      return "NO CARRIER";
    case 4:
      return "ERROR";
    case 6:
      return "NO DIALTONE";
    case 7:
      return "BUSY";
    case 8:
      return "NO ANSWER";
    default:
      return "ERROR";
  }
}

// Makes control and non-ASCII bytes visible in trace lines: byte 0x1B becomes \x1B, its high half
// giving the 1 and its low half the B. Reading bytes as unsigned keeps those from 0x80 up from
// indexing kHex with a negative number.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      static const char* kHex = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace

HayesModemSimulator::HayesModemSimulator() = default;

HayesModemSimulator::~HayesModemSimulator() {
  Stop();
}

bool HayesModemSimulator::Start(std::string* error) {
  auto fail = [&](const char* what) {
    // The message is built before Stop, whose close calls may change errno.
    if (error != nullptr) *error = std::string(what) + ": " + std::strerror(errno);
    Stop();
    return false;
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("grantpt");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  devicePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return fail("open");
  // Raw mode keeps the terminal layer from echoing the modem's replies back to it or turning
  // carriage returns into newlines, which Run needs to see as line ends.
  termios tio{};
  if (::tcgetattr(slave_, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) return fail("pipe");
  // Started last, because Run uses master_ and wake_ without a lock.
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Wakes the thread through the pipe and joins it before closing, so Run never polls a closed
// descriptor. Repeated calls are harmless, since descriptors go back to -1. Must not be called
// from the trace callback on the modem thread, which would then join itself.
void HayesModemSimulator::Stop() {
  if (thread_.joinable()) {
    const char c = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
  }
  for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void HayesModemSimulator::SetDialOutcome(DialOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = outcome;
}

void HayesModemSimulator::SetDialDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  dialDelay_ = delay;
}

void HayesModemSimulator::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void HayesModemSimulator::SetCallerIdSupported(bool supported) {
  std::lock_guard lock(mutex_);
  callerIdSupported_ = supported;
}

// Ignores the V and Q state, but a silent modem drops the ring too. Send runs on the calling
// thread here, so the trace callback does as well.
void HayesModemSimulator::Ring(const std::string& callerId) {
  // Numeric, as the caller-ID set-up (V0) asks for.
  Send("2\r" + callerId + "\r");
}

void HayesModemSimulator::SetTrace(std::function<void(const std::string&)> trace) {
  std::lock_guard lock(mutex_);
  trace_ = std::move(trace);
}

std::string HayesModemSimulator::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> HayesModemSimulator::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

// Commands already recorded count, so call ClearReceived first to wait for a new one. The match is
// case-sensitive: "ATD" matches "ATDT123" but not "atdt123".
bool HayesModemSimulator::WaitForCommand(std::string_view prefix,
                                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    for (const std::string& c : commands_) {
      if (c.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  });
}

void HayesModemSimulator::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
  commands_.clear();
}

void HayesModemSimulator::Trace(const std::string& text) {
  // Copied under the lock but called outside it, so the callback can itself use methods that take
  // mutex_.
  std::function<void(const std::string&)> trace;
  {
    std::lock_guard lock(mutex_);
    trace = trace_;
  }
  if (trace) trace(text);
}

void HayesModemSimulator::Send(const std::string& bytes) {
  bool silent;
  {
    std::lock_guard lock(mutex_);
    silent = silent_;
  }
  if (silent || bytes.empty()) return;
  Trace("modem> " + Printable(bytes));
  std::string_view rest = bytes;
  // The master side is non-blocking, so a full buffer makes write fail. Each failure waits a
  // millisecond, and after 100 tries the remainder is dropped rather than holding up the thread.
  for (int tries = 0; !rest.empty() && tries < 100; ++tries) {
    const ssize_t n = ::write(master_, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else {
      ::usleep(1000);
    }
  }
}

// Code 7 gives "\r\nBUSY\r\n" when verbose and "7\r" when numeric. In quiet mode the result is
// empty, which Send discards.
std::string HayesModemSimulator::Result(int code) const {
  if (quiet_) return {};
  if (verbose_) return std::string("\r\n") + VerboseText(code) + "\r\n";
  return std::to_string(code) + "\r";
}

void HayesModemSimulator::Run() {
  char buffer[512];
  for (;;) {
    // With no dial pending, poll waits until data or a wake-up arrives.
    int timeout = -1;
    if (dialPending_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          dialDue_ - std::chrono::steady_clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int r = ::poll(fds, 2, timeout);
    if (r < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    // Checked before reading, so a result already due goes out ahead of a command arriving at the
    // same moment. A negative code, from the Silent outcome, ends the dial without a reply.
    if (dialPending_ && std::chrono::steady_clock::now() >= dialDue_) {
      dialPending_ = false;
      if (dialCode_ >= 0) Send(Result(dialCode_));
    }
    if (r <= 0 || !(fds[0].revents & POLLIN)) {
      if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR))) ::usleep(10000);
      continue;
    }
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    {
      std::lock_guard lock(mutex_);
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    changed_.notify_all();
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\r') {
        std::string line;
        // line_ outlives a single read, so a command split over several reads is still joined. It
        // is emptied here, ready for the next line.
        line.swap(line_);
        HandleLine(line);
      } else if (c != '\n') {
        line_.push_back(c);
      }
    }
  }
}

void HayesModemSimulator::HandleLine(const std::string& raw) {
  std::string line = raw;
  while (!line.empty() && line.front() == ' ') line.erase(line.begin());
  if (line.empty()) return;
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(line);
  }
  changed_.notify_all();
  Trace("host>  " + Printable(line));
  // Uses the echo state from before the command, so ATE0 is itself still echoed.
  if (echo_) Send(raw + "\r");
  // A command while dialing ends the dialing.
  dialPending_ = false;
  if (line.size() < 2 || std::toupper(static_cast<unsigned char>(line[0])) != 'A' ||
      std::toupper(static_cast<unsigned char>(line[1])) != 'T') {
    Send(Result(4));
    return;
  }
  // Reads digits at i and moves past them. No digits give 0, so "ATE" means the same as "ATE0".
  auto number = [&](std::size_t& i) {
    int v = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
      v = v * 10 + (line[i] - '0');
      ++i;
    }
    return v;
  };
  std::size_t i = 2;
  while (i < line.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
    switch (c) {
      case ' ':
        break;
      case '&':
        if (i < line.size() && std::toupper(static_cast<unsigned char>(line[i])) == 'F') {
          echo_ = true;
          verbose_ = true;
          quiet_ = false;
        }
        ++i;
        number(i);
        break;
      case 'Z':
        number(i);
        echo_ = true;
        verbose_ = true;
        quiet_ = false;
        break;
      case 'E':
        echo_ = number(i) != 0;
        break;
      case 'V':
        verbose_ = number(i) != 0;
        break;
      case 'Q':
        quiet_ = number(i) != 0;
        break;
      case 'H':
      case 'L':
      case 'M':
      case 'X':
        number(i);
        break;
      case 'S':
        // Register reads and writes are parsed only to step over them; no value is kept.
        number(i);
        if (i < line.size() && line[i] == '=') {
          ++i;
          number(i);
        } else if (i < line.size() && line[i] == '?') {
          ++i;
        }
        break;
      case '#': {
        // Caller identification: #CID=n sets it, #CID? reports it.
        bool supported;
        {
          std::lock_guard lock(mutex_);
          supported = callerIdSupported_;
        }
        if (!supported || line.compare(i, 3, "CID") != 0) {
          // An error ends the line, but commands before it stay in effect.
          Send(Result(4));
          return;
        }
        i += 3;
        if (i < line.size() && line[i] == '=') {
          ++i;
          callerId_ = number(i);
        } else if (i < line.size() && line[i] == '?') {
          ++i;
          Send(std::to_string(callerId_) + "\r\n");
        }
        break;
      }
      case 'D': {
        DialOutcome outcome;
        std::chrono::milliseconds delay;
        {
          std::lock_guard lock(mutex_);
          outcome = outcome_;
          delay = dialDelay_;
        }
        // The rest of the line is the number, so nothing after D is parsed as a command.
        Trace("dialing " + line.substr(i));
        dialCode_ = static_cast<int>(outcome);
        // A voice dial (ending in ';') that gets through leaves the modem in
        // command mode: it answers OK.
        if (outcome == DialOutcome::Connect && !line.empty() && line.back() == ';') dialCode_ = 0;
        dialPending_ = true;
        dialDue_ = std::chrono::steady_clock::now() + delay;
        return;
      }
      default:
        Send(Result(4));
        return;
    }
  }
  // Formatted after the whole line has run, so "ATV0" already answers "0\r" and "ATQ1" answers
  // nothing.
  Send(Result(0));
}

}  // namespace modemsim
