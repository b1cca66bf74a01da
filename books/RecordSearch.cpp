/*
 * Walks the record chain under the store's shared lock, tests the stored text of the selected
 * fields in place, and copies out the whole image of each record that matches.
 */
#include "books/RecordSearch.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace books {
namespace {

// Independent of the locale: bytes outside a to z, accented letters included, compare exactly.
char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringAsciiCase(char a, char b) {
  return UpperAscii(a) == UpperAscii(b);
}

}  // namespace

bool MatchSearchText(std::string_view pattern, const char* text, std::size_t length) {
  if (pattern.empty() || pattern.front() == ' ' || pattern.front() == '*') return true;
  if (length == 0 || text == nullptr) return false;
  const std::string_view field(text, length);
  return std::search(field.begin(), field.end(), pattern.begin(), pattern.end(),
                     EqualIgnoringAsciiCase) != field.end();
}

int SearchRecords(const RecordStore& store, std::string_view pattern,
                  const std::array<std::uint32_t, kFieldCount>& fieldFlags,
                  std::vector<std::uint8_t>* images) {
  pattern = pattern.substr(0, std::min(pattern.size(), kMaxSearchText));
  // Held until the return, since image and text point into block memory that a writer may resize.
  std::shared_lock lock(store.Mutex());
  int count = 0;
  // RecordData gives null for id 0, which ends the walk and makes an empty store return 0.
  for (RecordId id = store.Head(); const std::uint8_t* image = store.RecordData(id);
       id = ImageNextId(image)) {
    for (int k = 0; k < kFieldCount; ++k) {
      if (fieldFlags[k] == 0) continue;
      const std::string_view text = StoredFieldText(image, k);
      if (!MatchSearchText(pattern, text.data(), text.size())) continue;
      // With the 38-byte header, 100 data bytes make a 138-byte image.
      const std::size_t size = kRecordHeaderSize + ImageDataLength(image);
      images->insert(images->end(), image, image + size);
      ++count;
      break;
    }
  }
  return count;
}

}  // namespace books
