#pragma once
// What the dial sheet hands to the modem dialing thread.

#include <cstddef>
#include <string>

namespace telephony {

// Which reset command and serial set-up the modem gets. The Windows 95 one
// sets the line to 9600 baud 8N1 and is the one used here.
enum class ModemPlatform { Windows95, WindowsNT };

struct DialThreadBlock {
  static constexpr std::size_t kPortNameSize = 20;
  static constexpr std::size_t kCommandSize = 100;

  std::string portName;     // "COM%i"
  std::string initCommand;  // "ATL0 S11=%i S7=%i"
  std::string dialCommand;  // "ATDW..." or "ATDPW...", ending in a carriage return
  int waitSeconds = 10;     // S7: how long the modem waits for an answer
  ModemPlatform platform = ModemPlatform::Windows95;
};

}  // namespace telephony
