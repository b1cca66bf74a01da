/*
 * Holds the process-wide pointer to the telephony service and a fallback for when none is
 * installed. Callers fetch the service through GetLineService, which therefore always has an
 * object to return. The pointer is atomic, so it can be exchanged while other threads read it, but
 * it does not own the service.
 */
#include "platform/LineService.h"

#include <atomic>

namespace platform {
namespace {

// Every call returns the same negative error and leaves the output parameters untouched, so
// callers must check the result before reading them.
class UnavailableLineService final : public LineService {
 public:
  std::int32_t lineInitialize(HLineApp*, LineCallback, const std::string&,
                              std::uint32_t*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineNegotiateAPIVersion(HLineApp, std::uint32_t, std::uint32_t, std::uint32_t,
                                       std::uint32_t*, std::uint64_t*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineGetDevCaps(HLineApp, std::uint32_t, std::uint32_t, std::uint32_t,
                              LineDevCaps*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineGetAddressCaps(HLineApp, std::uint32_t, std::uint32_t, std::uint32_t,
                                  std::uint32_t, LineAddressCaps*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineOpen(HLineApp, std::uint32_t, HLine*, std::uint32_t, std::uint32_t,
                        std::uintptr_t, std::uint32_t, std::uint32_t,
                        const LineCallParams*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineMakeCall(HLine, HCall*, const std::string&, std::uint32_t,
                            const LineCallParams*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineGetCallStatus(HCall, LineCallStatus*) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineDrop(HCall, const char*, std::uint32_t) override {
    return LINEERR_OPERATIONUNAVAIL;
  }
  std::int32_t lineDeallocateCall(HCall) override { return LINEERR_OPERATIONUNAVAIL; }
  std::int32_t lineClose(HLine) override { return LINEERR_OPERATIONUNAVAIL; }
  std::int32_t lineShutdown(HLineApp) override { return LINEERR_OPERATIONUNAVAIL; }
};

UnavailableLineService g_unavailable;
std::atomic<LineService*> g_service{nullptr};

}  // namespace

LineService& GetLineService() {
  LineService* service = g_service.load();
  return service != nullptr ? *service : g_unavailable;
}

// The service must outlive its installation; null brings back the fallback.
void SetLineService(LineService* service) {
  g_service.store(service);
}

// The exchange installs the new service and fetches the old one in a single step.
ScopedLineService::ScopedLineService(LineService& service)
    : previous_(g_service.exchange(&service)) {}

// Puts back whatever was installed at construction, so nested scopes must end in reverse order.
ScopedLineService::~ScopedLineService() {
  g_service.store(previous_);
}

}  // namespace platform
