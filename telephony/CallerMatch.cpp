/*
 * Looks a caller's number up in a book by walking the record chain and testing the number-type
 * fields of each record, stopping at the first hit. The texts handed back are copies, so they stay
 * valid after the caller releases the store's lock.
 */
#include "telephony/CallerMatch.h"

#include "books/StoredRecord.h"
#include "telephony/PhoneArchive.h"

namespace telephony {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool LetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Bounded(std::string text) {
  if (text.size() > kMaxCallText) text.resize(kMaxCallText);
  return text;
}

}  // namespace

bool NumberInField(std::string_view number, std::string_view field) {
  // An empty number must be refused here, because find would report it in any field.
  if (field.empty() || number.empty()) return false;
  std::string kept;
  kept.reserve(field.size());
  for (char c : field) {
    if (LetterOrDigit(c)) kept.push_back(Upper(c));
  }
  // Only the case of the number is changed: "5551234" is found in "(555) 123-4", kept as
  // "5551234", but "555-1234" is not, since kept holds no hyphen.
  std::string wanted(number);
  for (char& c : wanted) c = Upper(c);
  return kept.find(wanted) != std::string::npos;
}

CallerMatch MatchCallerNumber(const books::RecordStore& store, const books::BookFields& fields,
                              std::string_view number) {
  CallerMatch match;
  for (books::RecordId id = store.Head(); const std::uint8_t* image = store.RecordData(id);
       id = books::ImageNextId(image)) {
    for (int k = 0; k < books::kFieldCount; ++k) {
      // A code of 0x20 has low bits 0 and is skipped; 0x23 leaves 3 and is searched.
      if ((fields.defs[static_cast<std::size_t>(k)].Code() & 0x0F) == 0) continue;
      if (!NumberInField(number, books::StoredFieldText(image, k))) continue;
      const std::string first(books::StoredFieldText(image, 1));
      const std::string last(books::StoredFieldText(image, 3));
      const std::string company(books::StoredFieldText(image, 5));
      match.id = id;
      match.name = Bounded(first + ' ' + last);
      match.logName = first + ' ' + last + '-' + company;
      match.line = first + ' ' + last + "  from  " + company + " is calling.";
      return match;
    }
  }
  return match;
}

}  // namespace telephony
