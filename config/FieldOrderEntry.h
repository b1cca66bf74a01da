#pragma once
// One column of a delimited text file: which book field it holds and the
// delimiter that ends it. Also the 8-byte entry of a ".Format" file.

#include <array>
#include <cstdint>

namespace config {

// Delimiter ids; they are also the ids of the delimiter buttons.
enum Delimiter : std::int32_t {
  kEndOfOrder = 0,
  kMultipleSpaces = 91,
  kSingleSpace = 92,
  kTab = 93,
  kCrLf = 94,
  kNonAlphaNumeric = 95,
  kComma = 96,
};

// Field numbers 1-29 name book fields 0-28; 31 (and 30, read the same way)
// is a text column that belongs to no field.
inline constexpr std::int32_t kFirstBookFieldNumber = 1;
inline constexpr std::int32_t kLastBookFieldNumber = 29;
inline constexpr std::int32_t kOldDiscardFieldNumber = 30;
inline constexpr std::int32_t kDiscardFieldNumber = 31;

inline constexpr int kFieldOrderEntries = 50;

struct FieldOrderEntry {
  std::int32_t fieldNumber = 0;
  std::int32_t delimiter = kEndOfOrder;

  bool IsDiscard() const {
    return fieldNumber == kDiscardFieldNumber || fieldNumber == kOldDiscardFieldNumber;
  }
  // The book field (0-28) this column fills; only for entries that are no Discard.
  int BookField() const { return fieldNumber - 1; }

  friend bool operator==(const FieldOrderEntry&, const FieldOrderEntry&) = default;
};

using FieldOrder = std::array<FieldOrderEntry, kFieldOrderEntries>;

inline bool IsKnownDelimiter(std::int32_t id) {
  return id >= kMultipleSpaces && id <= kComma;
}

// An entry that may be used: a field number the record has and a delimiter the
// engine knows. Delimiter 0 ends an order; anything else invalid ends it too.
inline bool IsUsableEntry(const FieldOrderEntry& entry) {
  return entry.fieldNumber >= kFirstBookFieldNumber && entry.fieldNumber <= kDiscardFieldNumber &&
         IsKnownDelimiter(entry.delimiter);
}

// Number of entries in use: those before the first unusable one.
inline int FieldOrderLength(const FieldOrder& order) {
  int n = 0;
  while (n < kFieldOrderEntries && IsUsableEntry(order[n])) ++n;
  return n;
}

}  // namespace config
