/*
 * Turns port numbers into port names and port names into device paths, with the settings file able
 * to override the default path.
 */
#include "telephony/ComPortDevice.h"

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"
#include "resources/StringTable.h"

namespace telephony {

std::string ComPortName(int portIndex) {
  return "COM" + std::to_string(portIndex + 1);
}

std::string ComPortDevicePath(std::string_view portName) {
  // At most eight characters leave room for five digits, so number stays within 99999 and cannot
  // overflow.
  if (portName.size() < 4 || portName.substr(0, 3) != "COM" || portName.size() > 8) return {};
  int number = 0;
  for (char c : portName.substr(3)) {
    if (c < '0' || c > '9') return {};
    number = number * 10 + (c - '0');
  }
  if (number < 1) return {};
  // COM names count from 1 and ttyS devices from 0, so "COM3" falls back to "/dev/ttyS2".
  const std::string fallback = "/dev/ttyS" + std::to_string(number - 1);
  return platform::ReadProfileString(CSettings().Path(), StringText(StringId::kSettingsSection),
                                     std::string(portName) + " Device", fallback);
}

std::vector<std::pair<std::string, std::string>> ConfiguredComPorts() {
  std::vector<std::pair<std::string, std::string>> ports;
  const std::optional<std::string> bytes = platform::ReadFileOrEmpty(CSettings().Path());
  if (!bytes) return ports;
  // The file is read and parsed once for all 255 lookups. A file that cannot be read gives an
  // empty list.
  const platform::ProfileFile file = platform::ProfileFile::Parse(*bytes);
  const std::string section(StringText(StringId::kSettingsSection));
  for (int n = 1; n <= 255; ++n) {
    const std::string port = "COM" + std::to_string(n);
    const std::string device = file.GetString(section, port + " Device", "");
    if (!device.empty()) ports.emplace_back(port, device);
  }
  return ports;
}

}  // namespace telephony
