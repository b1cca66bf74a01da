#pragma once
// The "Postal.Codes" file: a 1000-byte header, the country count, then each
// country with its zones and states, each state with its cities; little-endian
// and packed, with no signature and no version.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "postal/PostalRecords.h"

namespace postal {

// Reads a whole file image. Every count and length is checked against the
// bytes that remain before anything is allocated; on failure the table is
// left untouched and `error` says what was wrong.
bool ReadPostalFile(std::span<const std::uint8_t> bytes, PostalTable& table, std::string& error);

// The file image of the table, header as it stands.
std::vector<std::uint8_t> WritePostalFile(const PostalTable& table);

// The header fields a save updates: the computer's name at 14 (bytes after
// its terminator stay) and the date at 4-9 and, month first, at 994-999.
void StampPostalHeader(std::array<std::uint8_t, kHeaderSize>& header, std::string_view computerName,
                       int year, int month, int day);

}  // namespace postal
