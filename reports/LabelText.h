#pragma once
// What a placed item prints on a record's label.

#include <cstddef>
#include <optional>
#include <string>

#include "books/StoredRecord.h"
#include "reports/ReportLayout.h"

namespace reports {

// A prefix and its field are joined to at most this many characters.
inline constexpr std::size_t kMaxLabelText = 1023;
// The country slot prints nothing for a text holding this (case-sensitive).
inline constexpr int kCountrySlot = 11;
inline constexpr std::string_view kNoCountry = "None";

// The text of field k (0-29) of the record; for 29, the links, its first link.
std::string RecordFieldText(const books::RecordBuffer& record, int k);

// The text slot prints for the record, or nothing: a text item its text; a
// field item (and the duplicate, for its source field) nothing when the
// field is empty, else the field, after the prefix and a blank when show
// prefix is set; the country slot nothing when the text holds "None".
// Bitmap and vacant slots print no text.
std::optional<std::string> LabelItemText(const ReportLayout& layout, int slot,
                                         const books::RecordBuffer& record);

}  // namespace reports
