#pragma once
// The field tests of the search and bulk-change runs, and the replacement
// that the bulk change makes in a record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "books/StoredRecord.h"

namespace config {

// Field k of a stored image as the runs see it: its stored bytes (for field
// 29 the raw links area) up to the first zero byte.
std::string_view RunFieldText(const std::uint8_t* image, int k);

// Calls test(k, text) for each field k of `fields` (ascending field
// numbers) with its RunFieldText, until a call returns true; whether one did.
// The offsets are summed once along the way rather than per field.
template <typename Test>
bool AnyRunField(const std::uint8_t* image, const std::vector<int>& fields, Test test) {
  std::size_t offset = 0;
  int summed = 0;  // offset is the offset of field `summed`
  const std::uint8_t* data = image + books::kRecordHeaderSize;
  for (int k : fields) {
    for (; summed < k; ++summed) {
      offset += summed < books::kShortFieldCount ? image[summed] : books::ImageNotesLength(image);
    }
    const std::size_t length = k < books::kShortFieldCount ? image[k]
                               : k == books::kNotesField   ? books::ImageNotesLength(image)
                                                           : books::ImageLinksLength(image);
    std::string_view text(reinterpret_cast<const char*>(data + offset), length);
    if (length != 0) {
      if (const void* zero = std::memchr(text.data(), 0, length)) {
        text =
            text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
      }
    }
    if (test(k, text)) return true;
  }
  return false;
}

// The search page's test of one field: a search text that is empty or begins
// with a blank or '*' matches every field; an empty field matches exactly
// when match-blank is set; otherwise the text must occur in the field, both
// upper-cased by the Windows-1252 rules unless the search is case sensitive.
class SearchMatcher {
 public:
  SearchMatcher(std::string_view searchText, bool caseSensitive, bool matchBlank);
  bool Matches(std::string_view field) const;
  // Every field matches (the text is empty or begins with a blank or '*').
  bool MatchesAll() const { return matchesAll_; }

 private:
  std::string pattern_;  // upper-cased unless case sensitive
  bool caseSensitive_;
  bool matchBlank_;
  bool matchesAll_;
};

// The bulk change's test, case sensitive: an empty find text matches an empty
// field only; one that begins with a blank or '*' matches every field; an
// empty field matches nothing else; otherwise the text must occur in it.
bool MatchFieldText(std::string_view findText, std::string_view field);

enum class ReplaceOutcome {
  Replaced,  // the first occurrence was replaced
  NotFound,  // the find text does not occur: the field is as it was
  TooLong,   // the result would pass the field's limit: the field is as it was
};

// Replaces the first occurrence of findText in field k of the buffer (for
// field 29 the first link) by the replacement; an empty find text occurs at
// the start of the field. A result longer than the field's limit (255
// characters, 65,535 for the notes, 364 for a link) is refused and leaves the
// buffer unchanged. The buffer's total length is not kept here: the store
// recomputes it when the record is added.
ReplaceOutcome ReplaceFieldText(books::RecordBuffer* buffer, int k, std::string_view findText,
                                std::string_view replacement);

// The text of field k of a buffer as the change shows it (field 29: the
// first link).
std::string_view BufferRunFieldText(const books::RecordBuffer& buffer, int k);

}  // namespace config
