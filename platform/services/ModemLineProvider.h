#pragma once
// The modems as line devices, one per configured port: a voice call is
// dialed with "ATD<number>;" (the modem stays in command mode with the line
// off-hook) and the modem's numeric result codes become call states, as a
// modem's service provider reports them:
//
//   0 OK, 1 CONNECT   connected (the modem cannot tell more of a voice call)
//   7 BUSY            busy
//   8 NO ANSWER       disconnected, no answer
//   6 NO DIALTONE     disconnected, no dial tone
//   3 NO CARRIER      disconnected, normal (also when it comes later: the
//                     line dropped while connected)
//   4 ERROR           disconnected, unavailable (the modem refused the number)
//   nothing in time   disconnected, unknown reason
//
// A port that cannot be opened, or a modem that does not answer its set-up
// (asked twice), gives disconnected, unavailable. Before dialing the call reports dial tone,
// dialing and proceeding. Every call that opened its port ends with "ATH0" and the port
// closed; a call on a port that an earlier call still hangs up waits for it to close first.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SerialPort.h"
#include "platform/SerialPortTurns.h"
#include "platform/services/LineProvider.h"

namespace platform::services {

struct ModemLinePort {
  std::string portName;    // "COM1"
  std::string devicePath;  // "/dev/ttyS0"
};

using ModemPortOpener =
    std::function<std::unique_ptr<SerialPort>(const std::string& devicePath, std::string* error)>;

class ModemLineProvider final : public LineProvider {
 public:
  static constexpr std::chrono::milliseconds kCommandReplyWait{5000};
  static constexpr std::chrono::milliseconds kHangUpReplyWait{400};
  // How long the modem may take to report the outcome of a dial.
  static constexpr std::chrono::seconds kDialReplyWait{70};
  static constexpr std::size_t kMaxAddress = 60;

  // ports is asked each time an application initialises. Without an opener
  // the ports open through termios.
  explicit ModemLineProvider(std::function<std::vector<ModemLinePort>()> ports,
                             ModemPortOpener opener = {});

  std::vector<LineProviderDevice> Devices() override;
  std::unique_ptr<LineProviderCall> MakeCall(std::size_t device, const LineProviderDevice& info,
                                             const std::string& address,
                                             std::shared_ptr<LineCallReport> report) override;

  // The result code of a modem's numeric reply: its first line that begins
  // with a digit (an echo is passed over), -1 when it holds none.
  static int ResultCode(std::string_view reply);
  // Only dialable characters: digits, * # , ! @ W P T, blanks, dashes and
  // brackets (which a modem skips): nothing that ends the dial command.
  static bool DialableAddress(std::string_view address);

 private:
  class Call;
  std::function<std::vector<ModemLinePort>()> ports_;
  ModemPortOpener opener_;
  std::vector<ModemLinePort> known_;  // the ports as the devices were last listed
  std::shared_ptr<SerialPortTurns> turns_;  // shared with the calls, which may outlive it
};

}  // namespace platform::services
