#pragma once
// Finding an incoming caller's number in a book: a number matches a field
// when it occurs among the field's letters and digits, ignoring case.

#include <string>
#include <string_view>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"

namespace telephony {

// False for an empty field (and an empty number); otherwise only the ASCII
// letters and digits of the field are kept and the number must occur in
// them, both upper-cased.
bool NumberInField(std::string_view number, std::string_view field);

struct CallerMatch {
  books::RecordId id = 0;  // 0: no record matched
  std::string name;        // "first last"
  std::string logName;     // "first last-company", as the log keeps it
  std::string line;        // "first last  from  company is calling."
};

// The first record of the chain (from its head) with a matching field among
// those whose format has a number type (non-zero low four bits of its code).
// The caller holds the store's lock. The name it hands out is cut to kMaxCallText
// bytes; the log's name is kept whole.
CallerMatch MatchCallerNumber(const books::RecordStore& store, const books::BookFields& fields,
                              std::string_view number);

}  // namespace telephony
