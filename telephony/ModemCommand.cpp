/*
 * Sends a command to the modem and turns the first character of its reply into a code, which
 * ModemResultText words for the status line. Silence and unknown replies both count as code 1, so
 * only 0 tells the caller that the command never went out.
 */
#include "telephony/ModemCommand.h"

#include <thread>

#include "platform/SerialPort.h"

namespace telephony {

namespace {
// The command buffer: "%s\r" into 255 bytes.
constexpr std::size_t kCommandBuffer = 255;
constexpr std::size_t kReplyBuffer = 255;
}  // namespace

std::string ModemInitCommand(bool fastDialing, int waitSeconds) {
  return "ATL0 S11=" + std::to_string(fastDialing ? 50 : 90) + " S7=" + std::to_string(waitSeconds);
}

int ModemResultCode(std::string_view reply) {
  if (reply.empty()) return 1;
  switch (reply[0]) {
    case '3':
      return 3;
    case '4':
      return 4;
    case '5':
      return 5;
    case '7':
      return 7;
    case '8':
      return 8;
    default:
      return 1;
  }
}

// Code 5 has no text of its own and shows as "Ringing...", like code 1.
const char* ModemResultText(int code) {
  switch (code) {
    case 3:
      return "No carrier...";
    case 4:
      return "Error...";
    case 7:
      return "Number busy...";
    case 8:
      return "No answer...";
    default:
      return "Ringing...";
  }
}

int ModemCommand(platform::SerialPort& port, std::string_view command,
                 std::chrono::milliseconds replyWait, std::string* reply) {
  // At most 253 characters are kept: with the carriage return that makes 254, leaving one of the
  // 255 bytes for a terminator.
  std::string line(command.substr(0, kCommandBuffer - 2));
  line.push_back('\r');
  if (!port.Write(line)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string answer;
  // If the wait ends without input, the answer stays empty and gives code 1.
  if (port.WaitForInput(replyWait)) answer = port.Read(kReplyBuffer);
  if (reply != nullptr) *reply = answer;
  return ModemResultCode(answer);
}

}  // namespace telephony
