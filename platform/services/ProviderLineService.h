#pragma once
// The line service over one provider: applications, their device lists,
// lines (one open line per device) and calls (one per line), with every
// handle checked. Messages go to the application's callback through the
// command bus and are dropped when their application has shut down or their
// call has been deallocated by the time they arrive.
//
// lineMakeCall completes as request id (LINE_REPLY follows); lineDrop
// completes at once: the provider hangs up on its own thread and the call is
// idle from then on.

#include <memory>

#include "platform/LineService.h"
#include "platform/services/LineProvider.h"

namespace platform::services {

class ProviderLineService final : public LineService {
 public:
  explicit ProviderLineService(LineProvider& provider);
  // Drops every call and waits for the provider to let them go.
  ~ProviderLineService() override;
  ProviderLineService(const ProviderLineService&) = delete;
  ProviderLineService& operator=(const ProviderLineService&) = delete;

  std::int32_t lineInitialize(HLineApp* app, LineCallback callback, const std::string& appName,
                              std::uint32_t* numDevs) override;
  std::int32_t lineNegotiateAPIVersion(HLineApp app, std::uint32_t device, std::uint32_t lowVersion,
                                       std::uint32_t highVersion, std::uint32_t* apiVersion,
                                       std::uint64_t* extensionId) override;
  std::int32_t lineGetDevCaps(HLineApp app, std::uint32_t device, std::uint32_t apiVersion,
                              std::uint32_t extVersion, LineDevCaps* caps) override;
  std::int32_t lineGetAddressCaps(HLineApp app, std::uint32_t device, std::uint32_t address,
                                  std::uint32_t apiVersion, std::uint32_t extVersion,
                                  LineAddressCaps* caps) override;
  std::int32_t lineOpen(HLineApp app, std::uint32_t device, HLine* line, std::uint32_t apiVersion,
                        std::uint32_t extVersion, std::uintptr_t instance, std::uint32_t privileges,
                        std::uint32_t mediaModes, const LineCallParams* params) override;
  std::int32_t lineMakeCall(HLine line, HCall* call, const std::string& destAddress,
                            std::uint32_t countryCode, const LineCallParams* params) override;
  std::int32_t lineGetCallStatus(HCall call, LineCallStatus* status) override;
  std::int32_t lineDrop(HCall call, const char* userUserInfo, std::uint32_t size) override;
  std::int32_t lineDeallocateCall(HCall call) override;
  std::int32_t lineClose(HLine line) override;
  std::int32_t lineShutdown(HLineApp app) override;

 private:
  struct Core;
  class Report;
  std::shared_ptr<Core> core_;
};

}  // namespace platform::services
