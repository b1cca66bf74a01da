#pragma once
// The telephony line service: line devices with their capabilities, API
// version negotiation, lines opened on them and outgoing calls whose states
// reach the application through its callback.
//
// Results follow one rule: 0 is success, a positive number is the id of a
// request that completes later (reported as LINE_REPLY), a negative number
// is one of the LINEERR_ errors below.
//
// Threads: every function may be called from any thread and returns without
// waiting for a device. The callback is never called from inside one of
// them: messages are posted through the command bus, so with the program's
// bus they arrive on the user-interface thread, in order. Nothing reaches a
// callback after lineShutdown, nor a call after lineDeallocateCall.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using HLineApp = std::uint32_t;
using HLine = std::uint32_t;
using HCall = std::uint32_t;

// Errors.
inline constexpr std::int32_t LINEERR_ALLOCATED = -1;
inline constexpr std::int32_t LINEERR_BADDEVICEID = -2;
inline constexpr std::int32_t LINEERR_INCOMPATIBLEAPIVERSION = -3;
inline constexpr std::int32_t LINEERR_INCOMPATIBLEEXTVERSION = -4;
inline constexpr std::int32_t LINEERR_INVALAPPHANDLE = -5;
inline constexpr std::int32_t LINEERR_INVALLINEHANDLE = -6;
inline constexpr std::int32_t LINEERR_INVALCALLHANDLE = -7;
inline constexpr std::int32_t LINEERR_INVALPOINTER = -8;
inline constexpr std::int32_t LINEERR_INVALADDRESS = -9;
inline constexpr std::int32_t LINEERR_NODEVICE = -10;
inline constexpr std::int32_t LINEERR_NOMEM = -11;
inline constexpr std::int32_t LINEERR_OPERATIONFAILED = -12;
inline constexpr std::int32_t LINEERR_OPERATIONUNAVAIL = -13;
inline constexpr std::int32_t LINEERR_RESOURCEUNAVAIL = -14;
inline constexpr std::int32_t LINEERR_REINIT = -15;
inline constexpr std::int32_t LINEERR_UNINITIALIZED = -16;
inline constexpr std::int32_t LINEERR_CALLUNAVAIL = -17;
// Errors of a service's set-up, which this line service never returns; they
// have their texts all the same.
inline constexpr std::int32_t LINEERR_INIFILECORRUPT = -18;
inline constexpr std::int32_t LINEERR_INVALCARD = -19;
inline constexpr std::int32_t LINEERR_INVALLOCATION = -20;
inline constexpr std::int32_t LINEERR_NODRIVER = -21;
inline constexpr std::int32_t LINEERR_STRUCTURETOOSMALL = -22;
inline constexpr std::int32_t LINEERR_NOMULTIPLEINSTANCE = -23;

// API versions: major in the high word, minor in the low word.
inline constexpr std::uint32_t kLineApiVersion13 = 0x00010003;
inline constexpr std::uint32_t kLineApiVersion14 = 0x00010004;

// Messages of the callback.
inline constexpr std::uint32_t LINE_CALLSTATE = 2;
inline constexpr std::uint32_t LINE_CLOSE = 3;
inline constexpr std::uint32_t LINE_REPLY = 12;
inline constexpr std::uint32_t LINE_CREATE = 19;

// Call states.
inline constexpr std::uint32_t LINECALLSTATE_IDLE = 0x00000001;
inline constexpr std::uint32_t LINECALLSTATE_DIALTONE = 0x00000008;
inline constexpr std::uint32_t LINECALLSTATE_DIALING = 0x00000010;
inline constexpr std::uint32_t LINECALLSTATE_RINGBACK = 0x00000020;
inline constexpr std::uint32_t LINECALLSTATE_BUSY = 0x00000040;
inline constexpr std::uint32_t LINECALLSTATE_SPECIALINFO = 0x00000080;
inline constexpr std::uint32_t LINECALLSTATE_CONNECTED = 0x00000100;
inline constexpr std::uint32_t LINECALLSTATE_PROCEEDING = 0x00000200;
inline constexpr std::uint32_t LINECALLSTATE_DISCONNECTED = 0x00004000;
inline constexpr std::uint32_t LINECALLSTATE_UNKNOWN = 0x00008000;

// Why a call was disconnected.
inline constexpr std::uint32_t LINEDISCONNECTMODE_NORMAL = 0x0001;
inline constexpr std::uint32_t LINEDISCONNECTMODE_UNKNOWN = 0x0002;
inline constexpr std::uint32_t LINEDISCONNECTMODE_REJECT = 0x0004;
inline constexpr std::uint32_t LINEDISCONNECTMODE_PICKUP = 0x0008;
inline constexpr std::uint32_t LINEDISCONNECTMODE_FORWARDED = 0x0010;
inline constexpr std::uint32_t LINEDISCONNECTMODE_BUSY = 0x0020;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NOANSWER = 0x0040;
inline constexpr std::uint32_t LINEDISCONNECTMODE_BADADDRESS = 0x0080;
inline constexpr std::uint32_t LINEDISCONNECTMODE_UNREACHABLE = 0x0100;
inline constexpr std::uint32_t LINEDISCONNECTMODE_CONGESTION = 0x0200;
inline constexpr std::uint32_t LINEDISCONNECTMODE_INCOMPATIBLE = 0x0400;
inline constexpr std::uint32_t LINEDISCONNECTMODE_UNAVAIL = 0x0800;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NODIALTONE = 0x1000;

// Capabilities.
inline constexpr std::uint32_t LINEBEARERMODE_VOICE = 0x0001;
inline constexpr std::uint32_t LINEBEARERMODE_DATA = 0x0010;
inline constexpr std::uint32_t LINEMEDIAMODE_INTERACTIVEVOICE = 0x0004;
inline constexpr std::uint32_t LINEMEDIAMODE_DATAMODEM = 0x0010;
inline constexpr std::uint32_t LINEFEATURE_MAKECALL = 0x0008;
inline constexpr std::uint32_t LINECALLFEATURE_DROP = 0x0004;
inline constexpr std::uint32_t STRINGFORMAT_ASCII = 1;
inline constexpr std::uint32_t STRINGFORMAT_UNICODE = 3;
inline constexpr std::uint32_t LINECALLPRIVILEGE_NONE = 0x0001;
inline constexpr std::uint32_t LINEADDRESSMODE_ADDRESSID = 0x0001;
inline constexpr std::uint32_t LINECALLPARAMFLAGS_IDLE = 0x0010;
inline constexpr std::uint32_t LINECALLPARAMFLAGS_BLOCKID = 0x0004;
inline constexpr std::uint32_t LINECALLPARAMFLAGS_ORIGOFFHOOK = 0x0008;
inline constexpr std::uint32_t LINECALLPARAMFLAGS_DESTOFFHOOK = 0x0002;

struct LineDevCaps {
  std::string lineName;  // empty: the device names no line
  std::uint32_t stringFormat = STRINGFORMAT_ASCII;
  std::uint32_t permanentLineId = 0;
  std::uint32_t numAddresses = 1;
  std::uint32_t bearerModes = 0;
  std::uint32_t mediaModes = 0;
  std::uint32_t lineFeatures = 0;
  std::uint32_t maxRate = 0;
};

struct LineAddressCaps {
  std::uint32_t lineDeviceId = 0;
  std::string address;
  std::uint32_t maxNumActiveCalls = 1;
  std::uint32_t callFeatures = 0;
};

struct LineCallParams {
  std::uint32_t bearerMode = LINEBEARERMODE_VOICE;
  std::uint32_t mediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
  std::uint32_t callParamFlags = 0;
  std::uint32_t addressMode = LINEADDRESSMODE_ADDRESSID;
  std::uint32_t addressId = 0;
  std::string displayableAddress;
};

struct LineCallStatus {
  std::uint32_t callState = LINECALLSTATE_IDLE;
  std::uint32_t callStateMode = 0;
  std::uint32_t callFeatures = 0;
};

// (device, message, instance, param1, param2, param3). For call messages the
// device is the call handle, for line messages the line handle.
using LineCallback =
    std::function<void(std::uint32_t device, std::uint32_t message, std::uintptr_t instance,
                       std::uintptr_t param1, std::uintptr_t param2, std::uintptr_t param3)>;

class LineService {
 public:
  virtual ~LineService() = default;

  virtual std::int32_t lineInitialize(HLineApp* app, LineCallback callback,
                                      const std::string& appName, std::uint32_t* numDevs) = 0;
  virtual std::int32_t lineNegotiateAPIVersion(HLineApp app, std::uint32_t device,
                                               std::uint32_t lowVersion, std::uint32_t highVersion,
                                               std::uint32_t* apiVersion,
                                               std::uint64_t* extensionId) = 0;
  virtual std::int32_t lineGetDevCaps(HLineApp app, std::uint32_t device, std::uint32_t apiVersion,
                                      std::uint32_t extVersion, LineDevCaps* caps) = 0;
  virtual std::int32_t lineGetAddressCaps(HLineApp app, std::uint32_t device, std::uint32_t address,
                                          std::uint32_t apiVersion, std::uint32_t extVersion,
                                          LineAddressCaps* caps) = 0;
  virtual std::int32_t lineOpen(HLineApp app, std::uint32_t device, HLine* line,
                                std::uint32_t apiVersion, std::uint32_t extVersion,
                                std::uintptr_t instance, std::uint32_t privileges,
                                std::uint32_t mediaModes, const LineCallParams* params) = 0;
  virtual std::int32_t lineMakeCall(HLine line, HCall* call, const std::string& destAddress,
                                    std::uint32_t countryCode, const LineCallParams* params) = 0;
  virtual std::int32_t lineGetCallStatus(HCall call, LineCallStatus* status) = 0;
  virtual std::int32_t lineDrop(HCall call, const char* userUserInfo, std::uint32_t size) = 0;
  virtual std::int32_t lineDeallocateCall(HCall call) = 0;
  virtual std::int32_t lineClose(HLine line) = 0;
  virtual std::int32_t lineShutdown(HLineApp app) = 0;
};

// The installed service; without one every function fails with
// LINEERR_OPERATIONUNAVAIL, as on a machine without telephony.
LineService& GetLineService();
void SetLineService(LineService* service);

// Installs a service for the life of this object (tests).
class ScopedLineService {
 public:
  explicit ScopedLineService(LineService& service);
  ~ScopedLineService();
  ScopedLineService(const ScopedLineService&) = delete;
  ScopedLineService& operator=(const ScopedLineService&) = delete;

 private:
  LineService* previous_;
};

}  // namespace platform
