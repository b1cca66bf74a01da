#pragma once
// The record search that the network server runs on a book: every record with
// a selected field that matches a text, collected as stored-record images.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "books/RecordStore.h"

namespace books {

// The longest search text a request carries.
inline constexpr std::size_t kMaxSearchText = 254;

// Whether a field's text matches a search pattern: an empty pattern, or one
// that begins with a blank or '*', matches every field; otherwise an empty
// field never matches, and the pattern must occur in the text, ASCII letters
// compared without case.
bool MatchSearchText(std::string_view pattern, const char* text, std::size_t length);

// Walks the chain from its head; a record is taken once, for the first
// selected field (fieldFlags[k] non-zero) that matches the pattern (cut to
// 254 characters). Each taken record's image (header and data, next id as in
// the store) is appended to images. Returns how many were taken. Takes the
// store's shared lock itself.
int SearchRecords(const RecordStore& store, std::string_view pattern,
                  const std::array<std::uint32_t, kFieldCount>& fieldFlags,
                  std::vector<std::uint8_t>* images);

}  // namespace books
