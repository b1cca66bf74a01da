#pragma once
// The server file (".Net"): little-endian numbers and length-prefixed texts
// in this order: pitch and family, height, weight, reserved word 2, the face
// name, the frame rectangle (left, top, right, bottom), reserved word 1, the
// account count, then each account's name, initial day, last day and
// retrieved count.
//
// A text's prefix is one byte below 255; else 0xFF and a 16-bit length below
// 65535; else 0xFF, 0xFFFF and a 32-bit length. No terminator follows.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/ServerData.h"

namespace network {

// What every failure of the server file tells the user.
inline constexpr const char* kServerFileError = "Error opening file.";

struct ServerFileResult {
  bool ok = false;
  // On success what was read; texts cut to their fields.
  ServerData data;
  // On failure why, for logs and tests (the user sees kServerFileError).
  std::string reason;
};

// Appends a length-prefixed text.
void AppendArchiveString(std::vector<std::uint8_t>& out, std::string_view text);

std::vector<std::uint8_t> ServerFileBytes(const ServerData& data);
// Refuses, whole, anything that does not fit: a text or account reaching
// past the end, or more accounts than the bytes left could hold. Bytes after
// the last account are ignored.
ServerFileResult ReadServerFile(std::span<const std::uint8_t> bytes);

ServerFileResult LoadServerFile(const std::string& path);
// Replaces the file only once the new one is complete; false with the
// reason in error when the old file is left as it was.
bool SaveServerFile(const std::string& path, const ServerData& data, std::string* error = nullptr);

}  // namespace network
