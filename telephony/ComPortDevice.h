#pragma once
// Where a port named "COM%i" lives: the setting "COM%i Device" of the
// settings file (for example "COM1 Device=/dev/ttyUSB0"), by default
// /dev/ttyS<i-1>.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telephony {

// "COM%i" with the location's port index + 1.
std::string ComPortName(int portIndex);
// The device path of a port name; empty for a name that is not "COM<n>"
// with n from 1.
std::string ComPortDevicePath(std::string_view portName);
// The ports that have a device set ("COM1 Device" to "COM255 Device"), in
// port order, as (port name, device): the modems of the line service.
std::vector<std::pair<std::string, std::string>> ConfiguredComPorts();

}  // namespace telephony
