#pragma once
// The 326-byte header of a ".location" file, kept as the bytes read so that
// whatever the file carries beyond the name's terminator is written back
// unchanged. Little-endian; every field follows the previous one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace telephony {

// The chains of items that follow the header, and the meaning of their
// selected indexes.
enum LocationChain : int {
  kChainCountry = 0,
  kChainAreaCode = 1,
  kChainLocalExchanges = 2,
  kChainCardNumber = 3,
  kChainCardAccess = 4,
  kChainInternational = 5,
  kChainOutsideLine = 6,
  kChainCarrier = 7,
  kChainLongDistance = 8,
};
inline constexpr int kChainCount = 9;

inline constexpr std::size_t kLocationHeaderSize = 326;
inline constexpr std::string_view kLocationMagic = "LOCATION01";
inline constexpr std::size_t kLocationNameSize = 255;  // at most 254 characters

class LocationFileHeader {
 public:
  static constexpr std::size_t kNameOffset = 11;
  static constexpr std::size_t kUseTelephonyOffset = 266;
  static constexpr std::size_t kFastDialingOffset = 270;
  static constexpr std::size_t kWaitSecondsOffset = 274;
  static constexpr std::size_t kToneDialingOffset = 278;
  static constexpr std::size_t kComPortOffset = 282;
  static constexpr std::size_t kLogCallsOffset = 286;
  static constexpr std::size_t kSelectedOffset = 290;

  LocationFileHeader() = default;
  // The first kLocationHeaderSize bytes, as they stand.
  static LocationFileHeader FromBytes(const std::uint8_t* bytes);
  const std::array<std::uint8_t, kLocationHeaderSize>& Bytes() const { return bytes_; }

  void SetMagic();
  std::string Name() const;
  // Up to 254 characters are kept; the rest of the field is zeroed.
  void SetName(std::string_view name);

  int UseTelephony() const { return Int(kUseTelephonyOffset); }
  int FastDialing() const { return Int(kFastDialingOffset); }
  int WaitSeconds() const { return Int(kWaitSecondsOffset); }
  int ToneDialing() const { return Int(kToneDialingOffset); }
  int ComPort() const { return Int(kComPortOffset); }
  int LogCalls() const { return Int(kLogCallsOffset); }
  int Selected(int chain) const;

  void SetUseTelephony(int v) { SetInt(kUseTelephonyOffset, v); }
  void SetFastDialing(int v) { SetInt(kFastDialingOffset, v); }
  void SetWaitSeconds(int v) { SetInt(kWaitSecondsOffset, v); }
  void SetToneDialing(int v) { SetInt(kToneDialingOffset, v); }
  void SetComPort(int v) { SetInt(kComPortOffset, v); }
  void SetLogCalls(int v) { SetInt(kLogCallsOffset, v); }
  void SetSelected(int chain, int v);

 private:
  int Int(std::size_t offset) const;
  void SetInt(std::size_t offset, int value);

  std::array<std::uint8_t, kLocationHeaderSize> bytes_{};
};

}  // namespace telephony
