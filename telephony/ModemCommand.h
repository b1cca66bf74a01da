#pragma once
// One AT command to a Hayes-compatible modem that answers with numeric
// result codes, and the commands the dialing sends.

#include <chrono>
#include <string>
#include <string_view>

namespace platform {
class SerialPort;
}

namespace telephony {

inline constexpr std::string_view kResetWindows95 = "AT&FE0&A0X4Q0V0S0=0";
inline constexpr std::string_view kResetWindowsNT = "AT&FE0V0Q0X3S0=0";
inline constexpr std::string_view kHangUpAfterCall = "ATH0Z";
inline constexpr std::string_view kHangUp = "ATH0";
inline constexpr std::string_view kModemReset = "ATZ";

// "ATL0 S11=%i S7=%i": S11 50 with fast dialing, 90 without.
std::string ModemInitCommand(bool fastDialing, int waitSeconds);

// The code of a reply's first character: '3' 3, '4' 4, '5' 5, '7' 7, '8' 8,
// anything else (or no reply) 1.
int ModemResultCode(std::string_view reply);
// The status line at the end of a call with that code.
const char* ModemResultText(int code);

// Writes the command and a carriage return, waits up to replyWait for the
// modem to answer and reads its reply; the reply's code, 0 when the write
// failed. An interrupt of the port ends the wait at once (code 1).
int ModemCommand(platform::SerialPort& port, std::string_view command,
                 std::chrono::milliseconds replyWait, std::string* reply = nullptr);

}  // namespace telephony
