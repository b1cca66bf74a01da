/*
 * Hands out numbered handles for applications, lines and calls and checks each one under a single
 * mutex before acting on it. Control goes down through lineInitialize, lineOpen and lineMakeCall
 * to the provider; state changes come back through a Report, which updates the call and posts a
 * message to the command bus. All state sits in a shared Core, which posted messages keep alive
 * and reports hold only weakly. A call that is hung up moves to a list of finishing calls, because
 * destroying the provider's side can wait and must happen outside the lock.
 */
#include "platform/services/ProviderLineService.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/CommandBus.h"

namespace platform::services {

// Methods ending in Locked expect the caller to hold mutex; they do not take it themselves.
struct ProviderLineService::Core {
  struct App {
    LineCallback callback;
    // The device list as it was at lineInitialize. Device ids are indexes into it, so they keep
    // their meaning for as long as the application is registered.
    std::vector<LineProviderDevice> devices;
  };
  struct Line {
    HLineApp app = 0;
    std::uint32_t device = 0;
    std::uintptr_t instance = 0;
    // 0 while the line has no call. A dropped call still occupies the line until
    // lineDeallocateCall.
    HCall call = 0;
  };
  struct Call {
    HLine line = 0;
    std::uint32_t state = LINECALLSTATE_IDLE;
    std::uint32_t mode = 0;
    // Set by the hang-up, so reports that arrive from the provider afterwards are ignored and the
    // call stays idle.
    bool dropped = false;
    std::unique_ptr<LineProviderCall> provider;
  };

  explicit Core(LineProvider& p) : provider(p) {}

  // Queues a message for the application; it is dropped on arrival when the
  // application or the call is gone by then.
  void PostLocked(HLineApp app, HCall call, std::uint32_t device, std::uint32_t message,
                  std::uintptr_t instance, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3,
                  const std::shared_ptr<Core>& self) {
    // The message carries handles, not pointers, and looks them up again when it runs. self keeps
    // the Core alive until then, even if the service is gone.
    GetCommandBus().Post([self, app, call, device, message, instance, p1, p2, p3] {
      LineCallback callback;
      {
        std::lock_guard lock(self->mutex);
        const auto a = self->apps.find(app);
        if (a == self->apps.end()) return;
        // A call of 0 skips this check; lineMakeCall uses that for its reply, which is owed even
        // when the call has already been deallocated.
        if (call != 0 && self->calls.find(call) == self->calls.end()) return;
        callback = a->second.callback;
      }
      // The callback is copied and runs without the lock, so it may call back into the service
      // without a deadlock.
      if (callback) callback(device, message, instance, p1, p2, p3);
    });
  }

  // Takes the provider's side of a call out, hung up; it is let go once
  // finished, outside the lock.
  void DropLocked(Call& call) {
    // The provider's side is moved away the first time, so a second drop, such as
    // lineDeallocateCall after lineDrop, does not hang up again.
    if (call.provider) {
      call.provider->Drop();
      finishing.push_back(std::move(call.provider));
    }
    call.dropped = true;
    call.state = LINECALLSTATE_IDLE;
    call.mode = 0;
  }

  // Moves out the calls that have ended and removes the empty pointers this leaves. The caller
  // must let the result go only after releasing the mutex.
  std::vector<std::unique_ptr<LineProviderCall>> TakeFinishedLocked() {
    std::vector<std::unique_ptr<LineProviderCall>> done;
    for (auto& c : finishing) {
      if (c->Finished()) done.push_back(std::move(c));
    }
    std::erase(finishing, nullptr);
    return done;
  }

  // Finds a device in the application's own list. On failure it returns null and sets error; on
  // success error is untouched. The pointer holds only while the mutex is held, since lineShutdown
  // removes the list.
  const LineProviderDevice* DeviceLocked(HLineApp app, std::uint32_t device,
                                         std::int32_t* error) const {
    const auto a = apps.find(app);
    if (a == apps.end()) {
      *error = LINEERR_INVALAPPHANDLE;
      return nullptr;
    }
    if (device >= a->second.devices.size()) {
      *error = LINEERR_BADDEVICEID;
      return nullptr;
    }
    return &a->second.devices[device];
  }

  LineProvider& provider;
  std::mutex mutex;
  std::map<HLineApp, App> apps;
  std::map<HLine, Line> lines;
  std::map<HCall, Call> calls;
  // Calls hung up but not yet ended. lineMakeCall clears out those that are done, and the
  // destructor takes the rest.
  std::vector<std::unique_ptr<LineProviderCall>> finishing;
  // One counter serves all three kinds: a first application, line and call get 1, 2 and 3. A line
  // handle passed as a call is therefore not found, and 0 is left to mean none.
  std::uint32_t nextHandle = 1;
  std::int32_t nextRequest = 1;
};

// The provider's reports of one call.
class ProviderLineService::Report final : public LineCallReport {
 public:
  // The pointer is weak because the Core owns the provider's call; a report held by that call
  // would otherwise keep the Core alive in a circle.
  Report(std::weak_ptr<Core> core, HCall call) : core_(std::move(core)), call_(call) {}

  // Must not be called on the thread that is inside MakeCall or Drop: both run with the mutex
  // held, and this takes it.
  void CallState(std::uint32_t state, std::uint32_t mode) override {
    const std::shared_ptr<Core> core = core_.lock();
    if (!core) return;
    std::lock_guard lock(core->mutex);
    const auto c = core->calls.find(call_);
    // A deallocated or dropped call gets no further messages; lineDrop has already posted its own
    // idle state.
    if (c == core->calls.end() || c->second.dropped) return;
    c->second.state = state;
    c->second.mode = mode;
    const auto l = core->lines.find(c->second.line);
    if (l == core->lines.end()) return;
    core->PostLocked(l->second.app, call_, call_, LINE_CALLSTATE, l->second.instance, state, mode,
                     0, core);
  }

 private:
  std::weak_ptr<Core> core_;
  HCall call_;
};

ProviderLineService::ProviderLineService(LineProvider& provider)
    : core_(std::make_shared<Core>(provider)) {}

ProviderLineService::~ProviderLineService() {
  std::vector<std::unique_ptr<LineProviderCall>> all;
  {
    // With the maps emptied under the lock, messages still queued find no application and do
    // nothing.
    std::lock_guard lock(core_->mutex);
    for (auto& [handle, call] : core_->calls) core_->DropLocked(call);
    core_->calls.clear();
    core_->lines.clear();
    core_->apps.clear();
    all = std::move(core_->finishing);
    core_->finishing.clear();
  }
  // Done without the lock, since a provider thread may be waiting for it in CallState and could
  // not end otherwise.
  all.clear();  // each waits for its own end
}

std::int32_t ProviderLineService::lineInitialize(HLineApp* app, LineCallback callback,
                                                 const std::string& /*appName*/,
                                                 std::uint32_t* numDevs) {
  if (app == nullptr || numDevs == nullptr) return LINEERR_INVALPOINTER;
  // The provider is asked before the lock is taken, so a slow device search does not hold up other
  // calls.
  std::vector<LineProviderDevice> devices = core_->provider.Devices();
  std::lock_guard lock(core_->mutex);
  const HLineApp handle = core_->nextHandle++;
  *numDevs = static_cast<std::uint32_t>(devices.size());
  core_->apps[handle] = {std::move(callback), std::move(devices)};
  *app = handle;
  return 0;
}

std::int32_t ProviderLineService::lineNegotiateAPIVersion(HLineApp app, std::uint32_t device,
                                                          std::uint32_t lowVersion,
                                                          std::uint32_t highVersion,
                                                          std::uint32_t* apiVersion,
                                                          std::uint64_t* extensionId) {
  if (apiVersion == nullptr) return LINEERR_INVALPOINTER;
  std::lock_guard lock(core_->mutex);
  std::int32_t error = 0;
  const LineProviderDevice* d = core_->DeviceLocked(app, device, &error);
  if (d == nullptr) return error;
  // Picks the highest version both sides know. An application with 1 to 4 and a device with 2 to 3
  // settle on 3; an application that needs at least 4 gets the error, because 3 is below its
  // lowest.
  const std::uint32_t version = std::min(highVersion, d->highVersion);
  if (lowVersion > highVersion || version < std::max(lowVersion, d->lowVersion))
    return LINEERR_INCOMPATIBLEAPIVERSION;
  *apiVersion = version;
  // No extensions are offered, which is why the other methods accept only 0 as extVersion.
  if (extensionId != nullptr) *extensionId = 0;
  return 0;
}

std::int32_t ProviderLineService::lineGetDevCaps(HLineApp app, std::uint32_t device,
                                                 std::uint32_t apiVersion, std::uint32_t extVersion,
                                                 LineDevCaps* caps) {
  if (caps == nullptr) return LINEERR_INVALPOINTER;
  std::lock_guard lock(core_->mutex);
  std::int32_t error = 0;
  const LineProviderDevice* d = core_->DeviceLocked(app, device, &error);
  if (d == nullptr) return error;
  // The version is checked against the device's range on each call; what lineNegotiateAPIVersion
  // returned is not remembered.
  if (apiVersion < d->lowVersion || apiVersion > d->highVersion)
    return LINEERR_INCOMPATIBLEAPIVERSION;
  if (extVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
  *caps = d->caps;
  return 0;
}

std::int32_t ProviderLineService::lineGetAddressCaps(HLineApp app, std::uint32_t device,
                                                     std::uint32_t address,
                                                     std::uint32_t apiVersion,
                                                     std::uint32_t extVersion,
                                                     LineAddressCaps* caps) {
  if (caps == nullptr) return LINEERR_INVALPOINTER;
  std::lock_guard lock(core_->mutex);
  std::int32_t error = 0;
  const LineProviderDevice* d = core_->DeviceLocked(app, device, &error);
  if (d == nullptr) return error;
  if (apiVersion < d->lowVersion || apiVersion > d->highVersion)
    return LINEERR_INCOMPATIBLEAPIVERSION;
  if (extVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
  // Addresses count from 0, so a device with one address accepts only 0. All addresses of a device
  // share the same capabilities.
  if (address >= d->caps.numAddresses) return LINEERR_INVALADDRESS;
  *caps = d->addressCaps;
  // Overwrites the id in the copy with the one the application uses, its index in the list.
  caps->lineDeviceId = device;
  return 0;
}

std::int32_t ProviderLineService::lineOpen(HLineApp app, std::uint32_t device, HLine* line,
                                           std::uint32_t apiVersion, std::uint32_t extVersion,
                                           std::uintptr_t instance, std::uint32_t /*privileges*/,
                                           std::uint32_t /*mediaModes*/,
                                           const LineCallParams* /*params*/) {
  if (line == nullptr) return LINEERR_INVALPOINTER;
  std::lock_guard lock(core_->mutex);
  std::int32_t error = 0;
  const LineProviderDevice* d = core_->DeviceLocked(app, device, &error);
  if (d == nullptr) return error;
  if (apiVersion < d->lowVersion || apiVersion > d->highVersion)
    return LINEERR_INCOMPATIBLEAPIVERSION;
  if (extVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
  // The lines of all applications are looked through, so a second open of the device fails even
  // from the same application.
  for (const auto& [handle, open] : core_->lines) {
    if (open.device == device) return LINEERR_ALLOCATED;
  }
  const HLine handle = core_->nextHandle++;
  core_->lines[handle] = {app, device, instance, 0};
  *line = handle;
  return 0;
}

std::int32_t ProviderLineService::lineMakeCall(HLine line, HCall* call,
                                               const std::string& destAddress,
                                               std::uint32_t /*countryCode*/,
                                               const LineCallParams* params) {
  if (call == nullptr) return LINEERR_INVALPOINTER;
  // Declared before the lock so that it is destroyed after it: the finished calls are let go once
  // the mutex is free.
  std::vector<std::unique_ptr<LineProviderCall>> done;
  std::lock_guard lock(core_->mutex);
  done = core_->TakeFinishedLocked();
  const auto l = core_->lines.find(line);
  if (l == core_->lines.end()) return LINEERR_INVALLINEHANDLE;
  // A call that has ended or been dropped still counts; the line takes a new one only after
  // lineDeallocateCall.
  if (l->second.call != 0) return LINEERR_CALLUNAVAIL;
  // Without params the call counts as a voice call; with them the voice bit must be set.
  if (params != nullptr && (params->bearerMode & LINEBEARERMODE_VOICE) == 0)
    return LINEERR_OPERATIONUNAVAIL;
  // at cannot fail here, because lineShutdown removes an application's lines together with the
  // application.
  const Core::App& app = core_->apps.at(l->second.app);
  const LineProviderDevice& device = app.devices[l->second.device];
  const HCall handle = core_->nextHandle++;
  // The entry must exist before MakeCall, or a first report would find no call and be lost. Until
  // that report the call reads as idle.
  Core::Call& entry = core_->calls[handle];
  entry.line = line;
  // The reports wait for the lock, so none overtakes the handle.
  entry.provider = core_->provider.MakeCall(l->second.device, device, destAddress,
                                            std::make_shared<Report>(core_, handle));
  if (!entry.provider) {
    // Nothing refers to the handle yet, neither the line nor the caller, so erasing the entry
    // undoes the attempt.
    core_->calls.erase(handle);
    return LINEERR_RESOURCEUNAVAIL;
  }
  l->second.call = handle;
  *call = handle;
  const std::int32_t request = core_->nextRequest++;
  if (core_->nextRequest <= 0) core_->nextRequest = 1;
  // The reply carries the returned request id as its first parameter, which lets the application
  // match the two.
  core_->PostLocked(l->second.app, 0, line, LINE_REPLY, l->second.instance,
                    static_cast<std::uintptr_t>(request), 0, 0, core_);
  return request;
}

std::int32_t ProviderLineService::lineGetCallStatus(HCall call, LineCallStatus* status) {
  if (status == nullptr) return LINEERR_INVALPOINTER;
  std::lock_guard lock(core_->mutex);
  const auto c = core_->calls.find(call);
  if (c == core_->calls.end()) return LINEERR_INVALCALLHANDLE;
  status->callState = c->second.state;
  status->callStateMode = c->second.mode;
  // Dropping is offered in every state but idle, so a call that has been dropped shows no
  // features.
  status->callFeatures = c->second.state == LINECALLSTATE_IDLE ? 0 : LINECALLFEATURE_DROP;
  return 0;
}

// The handle stays valid afterwards, so the status can still be read, and lineDeallocateCall is
// still needed to free the line.
std::int32_t ProviderLineService::lineDrop(HCall call, const char* /*userUserInfo*/,
                                           std::uint32_t /*size*/) {
  std::lock_guard lock(core_->mutex);
  const auto c = core_->calls.find(call);
  if (c == core_->calls.end()) return LINEERR_INVALCALLHANDLE;
  // A second drop succeeds but posts no second idle message.
  if (c->second.dropped) return 0;
  core_->DropLocked(c->second);
  if (const auto l = core_->lines.find(c->second.line); l != core_->lines.end()) {
    core_->PostLocked(l->second.app, call, call, LINE_CALLSTATE, l->second.instance,
                      LINECALLSTATE_IDLE, 0, 0, core_);
  }
  return 0;
}

// Also hangs up a call that is still active. No idle message is posted, and those still queued for
// the call are discarded once its entry is gone.
std::int32_t ProviderLineService::lineDeallocateCall(HCall call) {
  std::lock_guard lock(core_->mutex);
  const auto c = core_->calls.find(call);
  if (c == core_->calls.end()) return LINEERR_INVALCALLHANDLE;
  core_->DropLocked(c->second);
  if (const auto l = core_->lines.find(c->second.line); l != core_->lines.end()) l->second.call = 0;
  core_->calls.erase(c);
  return 0;
}

std::int32_t ProviderLineService::lineClose(HLine line) {
  std::lock_guard lock(core_->mutex);
  const auto l = core_->lines.find(line);
  if (l == core_->lines.end()) return LINEERR_INVALLINEHANDLE;
  // A line without a call holds 0, which is never a key in calls, so the lookup finds nothing and
  // only the line is removed.
  if (const auto c = core_->calls.find(l->second.call); c != core_->calls.end()) {
    core_->DropLocked(c->second);
    core_->calls.erase(c);
  }
  core_->lines.erase(l);
  return 0;
}

std::int32_t ProviderLineService::lineShutdown(HLineApp app) {
  std::lock_guard lock(core_->mutex);
  // The application goes first, so an unknown handle changes nothing, and queued messages for a
  // known one are dropped when they arrive.
  if (core_->apps.erase(app) == 0) return LINEERR_INVALAPPHANDLE;
  for (auto l = core_->lines.begin(); l != core_->lines.end();) {
    if (l->second.app != app) {
      ++l;
      continue;
    }
    if (const auto c = core_->calls.find(l->second.call); c != core_->calls.end()) {
      core_->DropLocked(c->second);
      core_->calls.erase(c);
    }
    // erase returns the next line, which keeps the walk valid while lines are removed from the
    // map.
    l = core_->lines.erase(l);
  }
  return 0;
}

}  // namespace platform::services
