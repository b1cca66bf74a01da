/*
 * Holds the process-wide remote access service and a fallback that refuses every call. Callers
 * thus get a usable reference even when no service is set.
 */
#include "platform/RemoteAccess.h"

namespace platform {
namespace {

class UnavailableRemoteAccess final : public RemoteAccess {
 public:
  std::uint32_t RasDial(const RasDialParams&, std::atomic<HRasConn>&) override {
    return RAS_ERROR_UNAVAILABLE;
  }
  std::uint32_t RasHangUp(HRasConn) override { return RAS_ERROR_INVALID_HANDLE; }
  std::uint32_t RasGetConnectStatus(HRasConn, RasConnStatus*) override {
    return RAS_ERROR_INVALID_HANDLE;
  }
  std::string RasGetErrorString(std::uint32_t) override {
    return "Remote access is not available.";
  }
};

UnavailableRemoteAccess g_unavailable;
// Not owned: nothing here deletes the service, so it must outlive its use. Null selects the
// fallback.
std::atomic<RemoteAccess*> g_service{nullptr};

}  // namespace

RemoteAccess& GetRemoteAccess() {
  RemoteAccess* service = g_service.load();
  return service != nullptr ? *service : g_unavailable;
}

void SetRemoteAccess(RemoteAccess* service) {
  g_service.store(service);
}

}  // namespace platform
