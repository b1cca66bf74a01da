#pragma once
// The ".Format" field-order file: exactly 400 bytes, the 50 entries of a field
// order as little-endian {int32 field number, int32 delimiter}, no header.

#include <cstddef>
#include <string>
#include <string_view>

#include "config/FieldOrderEntry.h"

namespace config {

inline constexpr std::size_t kFieldOrderFileSize = 400;
inline constexpr std::string_view kFieldOrderExtension = ".Format";

// A shorter image reads as if padded with zeros; bytes after the first 400 are
// ignored. The order ends at the first entry with delimiter 0 or with a field
// number or delimiter the engine does not know; that entry and all after it
// read as zero, so no later step can use them.
FieldOrder DecodeFieldOrder(std::string_view bytes);

// The 400-byte image of an order.
std::string EncodeFieldOrder(const FieldOrder& order);

// Reads the file's first 400 bytes. On failure `order` is left as it was and
// `error` (when given) says why.
bool ReadFieldOrderFile(const std::string& path, FieldOrder& order, std::string* error = nullptr);

// The name a field order is saved under: ".Format" appended unless the name
// already ends in it (without regard to case).
std::string FieldOrderFileName(std::string name);

// Replaces the file whole; on failure an old file stays as it was and
// `error` (when given) says why.
bool WriteFieldOrderFile(const std::string& path, const FieldOrder& order,
                         std::string* error = nullptr);

}  // namespace config
