#pragma once
// Remote access: a dial-up connection to a number with a user name and a
// password, dialed synchronously, with its status, hang-up and error texts.
//
// RasDial returns when the connection is up or has failed. It stores the
// connection's handle in conn (which holds 0 when the dial begins) as soon
// as there is one, so that another thread can end the dial with RasHangUp
// while it runs; RasDial then returns RAS_ERROR_CANCELLED. Another thread
// that finds no handle there yet stores kRasConnCancelled instead, and the
// dial ends as soon as it would have stored its handle. Every function may
// be called from any thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using HRasConn = std::uint32_t;
inline constexpr HRasConn kRasConnCancelled = 0xFFFFFFFF;

// A fixed text field: at most N - 1 bytes and a terminating zero.
template <std::size_t N>
struct RasText {
  std::array<char, N> bytes{};
  // Copies text whole; false, leaving the field empty, when it does not fit
  // or holds a zero byte.
  bool Set(std::string_view text) {
    bytes.fill(0);
    if (text.size() >= N || text.find('\0') != std::string_view::npos) return false;
    text.copy(bytes.data(), text.size());
    return true;
  }
  std::string_view View() const {
    return {bytes.data(), std::char_traits<char>::length(bytes.data())};
  }
};

struct RasDialParams {
  static constexpr std::size_t kEntryNameSize = 257;
  static constexpr std::size_t kPhoneNumberSize = 129;
  static constexpr std::size_t kCallbackNumberSize = 129;
  static constexpr std::size_t kUserNameSize = 257;
  static constexpr std::size_t kPasswordSize = 257;
  static constexpr std::size_t kDomainSize = 16;

  RasText<kEntryNameSize> entryName;
  RasText<kPhoneNumberSize> phoneNumber;
  RasText<kCallbackNumberSize> callbackNumber;
  RasText<kUserNameSize> userName;
  RasText<kPasswordSize> password;
  RasText<kDomainSize> domain;
  // The modem's device and how it dials, in place of a phonebook entry.
  std::string device;
  bool toneDialing = true;
};

enum RasConnState : std::uint32_t {
  RASCS_OpenPort = 0,
  RASCS_Connected = 0x2000,
  RASCS_Disconnected
};

struct RasConnStatus {
  RasConnState state = RASCS_Disconnected;
  std::uint32_t error = 0;
  std::string deviceName;
};

// Errors. The PPP program's exit status n is reported as kRasPppExitBase + n.
inline constexpr std::uint32_t kRasPppExitBase = 600;
inline constexpr std::uint32_t RAS_ERROR_CANCELLED = kRasPppExitBase + 5;
inline constexpr std::uint32_t RAS_ERROR_PPP_MISSING = 700;
inline constexpr std::uint32_t RAS_ERROR_CHAT_MISSING = 701;
inline constexpr std::uint32_t RAS_ERROR_NOT_PERMITTED = 702;
inline constexpr std::uint32_t RAS_ERROR_BAD_NUMBER = 703;
inline constexpr std::uint32_t RAS_ERROR_BAD_CREDENTIALS = 704;
inline constexpr std::uint32_t RAS_ERROR_NO_DEVICE = 705;
inline constexpr std::uint32_t RAS_ERROR_CANNOT_START = 706;
inline constexpr std::uint32_t RAS_ERROR_INVALID_HANDLE = 707;
inline constexpr std::uint32_t RAS_ERROR_UNAVAILABLE = 708;
inline constexpr std::uint32_t RAS_ERROR_NOT_SET_UP = 709;

class RemoteAccess {
 public:
  virtual ~RemoteAccess() = default;
  // 0 when connected.
  virtual std::uint32_t RasDial(const RasDialParams& params, std::atomic<HRasConn>& conn) = 0;
  virtual std::uint32_t RasHangUp(HRasConn conn) = 0;
  virtual std::uint32_t RasGetConnectStatus(HRasConn conn, RasConnStatus* status) = 0;
  // The text of an error (never holds a secret).
  virtual std::string RasGetErrorString(std::uint32_t error) = 0;
};

// The installed service; without one every dial fails with
// RAS_ERROR_UNAVAILABLE.
RemoteAccess& GetRemoteAccess();
void SetRemoteAccess(RemoteAccess* service);

}  // namespace platform
