#pragma once
// What stands behind the line service's devices: a provider lists its
// devices and places calls on them, reporting each call's states as they
// come. The service keeps the handles, the checks and the delivery.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/LineService.h"

namespace platform::services {

struct LineProviderDevice {
  LineDevCaps caps;
  LineAddressCaps addressCaps;
  // The API versions the device speaks.
  std::uint32_t lowVersion = kLineApiVersion13;
  std::uint32_t highVersion = kLineApiVersion14;
};

// The provider's side of one call: states from any thread, in order.
class LineCallReport {
 public:
  virtual ~LineCallReport() = default;
  virtual void CallState(std::uint32_t state, std::uint32_t mode) = 0;
};

// One call placed by a provider.
class LineProviderCall {
 public:
  // Ends what still runs of the call (bounded waits only).
  virtual ~LineProviderCall() = default;
  // Hangs up; returns at once. Nothing more of the call is reported.
  virtual void Drop() = 0;
  // The call has hung up and released its device.
  virtual bool Finished() const = 0;
};

class LineProvider {
 public:
  virtual ~LineProvider() = default;
  // Read when an application initialises.
  virtual std::vector<LineProviderDevice> Devices() = 0;
  // Starts dialing address on device (an index into Devices()); null when
  // the call cannot be started.
  virtual std::unique_ptr<LineProviderCall> MakeCall(std::size_t device,
                                                     const LineProviderDevice& info,
                                                     const std::string& address,
                                                     std::shared_ptr<LineCallReport> report) = 0;
};

}  // namespace platform::services
