#pragma once
// The call log's file (".phone"): the log's window settings, its options and
// its calls, newest first, in archive form: numbers little-endian, texts
// with a length prefix of 1, 3 or 7 bytes, times as 32-bit seconds since
// 1970.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Rect.h"

namespace telephony {

// The caller's name and book that a match hands out fit 256-byte buffers;
// a logged call's texts are as long as they come (its name joins three
// fields).
inline constexpr std::size_t kMaxCallText = 255;

struct CallEntry {
  std::string number;
  std::string name;
  std::string book;
  std::uint32_t time = 0;  // seconds since 1970
  std::int32_t status = 0;
};

struct PhoneArchive {
  std::int32_t debugWindowOpen = 0;
  platform::Rect frameRect;
  platform::Rect debugRect;
  std::int32_t debugCaption = 1;
  std::vector<CallEntry> calls;  // newest first
  std::int32_t portIndex = 0;    // 0 = port 1
  std::int32_t reserved = 1;
  std::int32_t popupMatched = 1;
  std::int32_t buildUnmatched = 1;
};

enum class PhoneReadError { None, Truncated, BadText, TrailingBytes };

// Reads a whole archive into out; on any error out is left as it was.
PhoneReadError ReadPhoneArchive(std::span<const std::uint8_t> bytes, PhoneArchive* out);
// Each text in the shortest length form that holds it.
std::vector<std::uint8_t> WritePhoneArchive(const PhoneArchive& archive);

// "Answered", "Error", "Message", "Fax" for 1, 2, 4, 8; empty otherwise.
std::string_view CallStatusText(int status);

}  // namespace telephony
