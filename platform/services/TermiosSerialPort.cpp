/*
 * Drives a serial line through a non-blocking descriptor: poll does the waiting, and a pipe lets
 * Interrupt cut a wait for input short. Open returns a port that owns its descriptors, and
 * Configure then puts the line into raw mode. Read and WaitForInput both wait through WaitFor,
 * which watches the device and the pipe together, while Write polls the device alone. An interrupt
 * stays in force until ClearInterrupt, and the first fault recorded stays for the life of the
 * object. Once Close has run, the input and output methods report failure or return nothing.
 */
#include "platform/services/TermiosSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::services {

namespace {

using Clock = std::chrono::steady_clock;

// Never returns a negative number, which poll would take as "wait for ever". The count is cut to
// whole milliseconds, so 0.6 ms left already counts as expired.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A rate outside the list runs at 9600 without an error: 14400, for example, gives B9600.
speed_t SpeedOf(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B9600;
  }
}

}  // namespace

std::unique_ptr<TermiosSerialPort> TermiosSerialPort::Open(const std::string& path,
                                                           std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  // O_NONBLOCK keeps the open from waiting for a carrier, and later lets reads and writes answer
  // EAGAIN instead of blocking past their deadlines.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  if (!::isatty(fd)) {
    ::close(fd);
    return fail("not a serial device");
  }
  // No sharing: a second opener is refused by the driver.
  ::ioctl(fd, TIOCEXCL);
  // Replies left from an earlier call are not part of this one; what that
  // call still sends (its hang-up and reset) goes out first.
  ::tcflush(fd, TCIFLUSH);
  // Both ends must be non-blocking: ClearInterrupt reads until the pipe is empty, and Interrupt
  // must not hang on a full one.
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(fd);
    return fail(std::strerror(errno));
  }
  return std::unique_ptr<TermiosSerialPort>(new TermiosSerialPort(fd, wake[0], wake[1]));
}

TermiosSerialPort::TermiosSerialPort(int fd, int wakeRead, int wakeWrite)
    : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}

TermiosSerialPort::~TermiosSerialPort() {
  // Close releases the device only. The pipe lasts until here, so an Interrupt after Close still
  // writes to a descriptor the port owns.
  Close();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

// With null settings the speed, stop bits and flow control stay as they were and DTR and RTS are
// not touched, but raw mode still means eight data bits without parity.
bool TermiosSerialPort::Configure(const SerialLineSettings* settings) {
  if (fd_ < 0) return false;
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  // CLOCAL makes the driver ignore the carrier line, so the port works before a modem has
  // connected; CREAD turns the receiver on.
  tio.c_cflag |= CLOCAL | CREAD;
  // With both at zero a read returns at once with whatever has arrived; the timing comes from poll
  // instead.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (settings != nullptr) {
    ::cfsetispeed(&tio, SpeedOf(settings->baud));
    ::cfsetospeed(&tio, SpeedOf(settings->baud));
    // CSIZE covers several bits and raw mode has just set CS8, so the field is cleared before the
    // new size is put in.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
    tio.c_cflag |= settings->dataBits == 7 ? CS7 : CS8;
    if (settings->parity) {
      tio.c_cflag |= PARENB;
    } else {
      tio.c_cflag &= ~static_cast<tcflag_t>(PARENB);
    }
    if (settings->stopBits == 2) {
      tio.c_cflag |= CSTOPB;
    } else {
      tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    }
    if (settings->hardwareFlow) {
      tio.c_cflag |= CRTSCTS;
    } else {
      tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    }
  }
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
  if (settings != nullptr) {
    // A pseudo-terminal or a USB adapter without the lines answers ENOTTY
    // or EINVAL here; the modem still works.
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
      // Only DTR and RTS change; the other bits go back as they were read.
      lines = settings->dtr ? (lines | TIOCM_DTR) : (lines & ~TIOCM_DTR);
      lines = settings->rts ? (lines | TIOCM_RTS) : (lines & ~TIOCM_RTS);
      ::ioctl(fd_, TIOCMSET, &lines);
    }
  }
  return true;
}

ModemLine TermiosSerialPort::ClearToSend() {
  int lines = 0;
  if (fd_ < 0) return ModemLine::kUnknown;
  // A pseudo-terminal or an adapter without modem-status lines answers
  // ENOTTY or EINVAL.
  if (::ioctl(fd_, TIOCMGET, &lines) != 0) return ModemLine::kUnknown;
  return (lines & TIOCM_CTS) != 0 ? ModemLine::kOn : ModemLine::kOff;
}

void TermiosSerialPort::ClearBreak() {
  if (fd_ >= 0) ::ioctl(fd_, TIOCCBRK);
}

int TermiosSerialPort::WaitFor(short events, int ms) {
  // A pending interrupt fails the wait before it starts, even when input is already there.
  if (fd_ < 0 || interrupted_.load()) return -1;
  pollfd fds[2] = {{fd_, events, 0}, {wakeRead_, POLLIN, 0}};
  int r;
  do {
    r = ::poll(fds, 2, ms);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (r == 0) return 0;
  // The interrupt is looked at before the device, so it wins when both are ready in the same poll.
  if (fds[1].revents != 0 || interrupted_.load()) return -1;
  // A hung-up terminal also reports itself readable and writable.
  if (fds[0].revents & POLLHUP) {
    Failed(PortFault::kHungUp);
    return -1;
  }
  if (fds[0].revents & (POLLERR | POLLNVAL)) {
    Failed(events == POLLOUT ? PortFault::kWriteFailed : PortFault::kReadFailed);
    return -1;
  }
  if (fds[0].revents & events) return 1;
  return -1;
}

void TermiosSerialPort::Failed(PortFault fault) {
  PortFault none = PortFault::kNone;
  // The exchange succeeds only while the value is still kNone. After a hang-up, a later write
  // failure leaves kHungUp in place.
  fault_.compare_exchange_strong(none, fault);
}

bool TermiosSerialPort::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  // One deadline covers the whole text and partial writes do not renew it. With a multiplier of 2
  // and a constant of 100, ten bytes get 2 * 10 + 100 = 120 ms.
  const auto deadline =
      Clock::now() +
      std::chrono::milliseconds(timeouts_.writeTotalMultiplier * static_cast<long>(bytes.size()) +
                                timeouts_.writeTotalConstant);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      Failed(PortFault::kWriteFailed);
      return false;
    }
    // A write waits for room even after an interrupt: the hang-up must go out.
    pollfd fd{fd_, POLLOUT, 0};
    const int left = MillisecondsLeft(deadline);
    // A time-out returns false without recording a fault, and part of the bytes may already have
    // gone out.
    if (left == 0 || ::poll(&fd, 1, left) <= 0) return false;
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      Failed((fd.revents & POLLHUP) != 0 ? PortFault::kHungUp : PortFault::kWriteFailed);
      return false;
    }
    if (!(fd.revents & POLLOUT)) return false;
  }
  return true;
}

bool TermiosSerialPort::WaitForInput(std::chrono::milliseconds timeout) {
  // False stands for a time-out, an interrupt or a fault alike; Interrupted and Fault tell the
  // last two apart.
  return WaitFor(POLLIN, static_cast<int>(timeout.count())) == 1;
}

// Returns what has arrived when max is reached, time runs out, or an interrupt or fault ends the
// wait, so a short or empty reply is not in itself an error.
std::string TermiosSerialPort::Read(std::size_t max) {
  std::string reply;
  if (fd_ < 0) return reply;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.readTotalMultiplier *
                                                                     static_cast<long>(max) +
                                                                 timeouts_.readTotalConstant);
  char buffer[256];
  while (reply.size() < max) {
    int wait = MillisecondsLeft(deadline);
    // The first bytes may take all the time that is left; after them a pause of readInterval ends
    // the reply. With 500 ms left and an interval of 50, the first wait is 500 ms and the next at
    // most 50.
    if (!reply.empty() && timeouts_.readInterval < wait) wait = timeouts_.readInterval;
    if (wait == 0 || WaitFor(POLLIN, wait) != 1) break;
    // Keeps the reply within max: for 300, a first read of 256 bytes leaves at most 44 for the
    // next.
    const std::size_t want = std::min(sizeof buffer, max - reply.size());
    const ssize_t n = ::read(fd_, buffer, want);
    if (n > 0) {
      reply.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EAGAIN && errno != EINTR) {
      Failed(PortFault::kReadFailed);
      break;
    }
  }
  return reply;
}

void TermiosSerialPort::Purge() {
  if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

void TermiosSerialPort::Interrupt() {
  // The flag is set before the byte is written, so a waiter woken by the pipe finds it set. A full
  // pipe may refuse the byte without harm, because it is readable already.
  interrupted_.store(true);
  const char wake = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &wake, 1);
}

void TermiosSerialPort::ClearInterrupt() {
  char drain[16];
  // Any byte left in the pipe would make the next WaitFor return -1 although the flag is clear.
  while (::read(wakeRead_, drain, sizeof drain) > 0) {
  }
  interrupted_.store(false);
}

void TermiosSerialPort::Close() {
  if (fd_ >= 0) {
    // A device that outlives the close (a pseudo-terminal whose other end
    // stays open) would refuse everyone but root the next open.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    // Marks the port closed for the checks in the other methods and makes a second Close do
    // nothing, so a descriptor number reused elsewhere is not closed by mistake.
    fd_ = -1;
  }
}

}  // namespace platform::services
