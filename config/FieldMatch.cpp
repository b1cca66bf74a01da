/*
 * Decides whether a field's text matches and edits the match in a record buffer. Searches build
 * one matcher, which prepares its pattern once and then tests many fields; the bulk change uses
 * the plain function and then the replacement. Texts from stored images are cut at their first
 * zero byte, and the matcher cuts its pattern likewise.
 */
#include "config/FieldMatch.h"

#include <cstring>

#include "config/TextRules.h"

namespace config {
namespace {

bool BeginsSpecial(std::string_view text) {
  return !text.empty() && (text.front() == ' ' || text.front() == '*');
}

std::size_t FieldLimitOf(int k) {
  if (k < books::kShortFieldCount) return books::kMaxFieldText;
  if (k == books::kNotesField) return books::kMaxNotesText;
  return books::kMaxLinkText;
}

char* BufferFieldArea(books::RecordBuffer* buffer, int k) {
  if (k < books::kShortFieldCount) return buffer->text[k];
  if (k == books::kNotesField) return buffer->notes;
  return buffer->links[0];
}

}  // namespace

// The result is a view into the stored bytes, so it must not outlive the image.
std::string_view RunFieldText(const std::uint8_t* image, int k) {
  const std::string_view stored = books::StoredFieldText(image, k);
  if (stored.empty()) return stored;
  const void* zero = std::memchr(stored.data(), 0, stored.size());
  if (zero == nullptr) return stored;
  return stored.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - stored.data()));
}

// The match-all decision uses the text as given, before the pattern is cut or upper-cased.
SearchMatcher::SearchMatcher(std::string_view searchText, bool caseSensitive, bool matchBlank)
    : pattern_(searchText),
      caseSensitive_(caseSensitive),
      matchBlank_(matchBlank),
      matchesAll_(searchText.empty() || BeginsSpecial(searchText)) {
  // A text from outside may hold a zero byte; the field texts end at their
  // first one, so the pattern does too.
  pattern_ = pattern_.substr(0, std::strlen(pattern_.c_str()));
  if (!caseSensitive_) {
    const auto& upper = AnsiUpperTable();
    for (char& c : pattern_) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
  }
}

bool SearchMatcher::Matches(std::string_view field) const {
  if (matchesAll_) return true;
  if (field.empty()) return matchBlank_;
  const std::size_t m = pattern_.size();
  // Reached only for a non-empty field; an empty one has already been settled by match-blank.
  if (m == 0) return true;  // a text that was cut at a zero byte
  if (field.size() < m) return false;
  if (caseSensitive_) {
    return field.find(pattern_) != std::string_view::npos;
  }
  const auto& upper = AnsiUpperTable();
  const auto* text = reinterpret_cast<const unsigned char*>(field.data());
  const auto* pattern = reinterpret_cast<const unsigned char*>(pattern_.data());
  const unsigned char first = pattern[0];
  // The size test above keeps this subtraction from wrapping. A field of 5 and a pattern of 3 give
  // last = 2, so starts 0, 1 and 2 are tried.
  const std::size_t last = field.size() - m;
  for (std::size_t i = 0; i <= last; ++i) {
    if (upper[text[i]] != first) continue;
    std::size_t j = 1;
    while (j < m && upper[text[i + j]] == pattern[j]) ++j;
    if (j == m) return true;
  }
  return false;
}

bool MatchFieldText(std::string_view findText, std::string_view field) {
  if (findText.empty()) return field.empty();
  if (BeginsSpecial(findText)) return true;
  if (field.empty()) return false;
  return field.find(findText) != std::string_view::npos;
}

std::string_view BufferRunFieldText(const books::RecordBuffer& buffer, int k) {
  if (k == books::kLinksField) {
    return buffer.linkCount == 0 ? std::string_view{} : books::BufferLinkText(buffer, 0);
  }
  return books::BufferFieldText(buffer, k);
}

// For "a cat" with "cat" replaced by "horse", the match is at 2 and the new length is 5 - 3 + 5 =
// 7. The result is built in a copy and measured before the buffer's text is written, which is what
// leaves the field intact on TooLong.
ReplaceOutcome ReplaceFieldText(books::RecordBuffer* buffer, int k, std::string_view findText,
                                std::string_view replacement) {
  books::EnsureRecordBuffer(buffer);
  const std::string field(BufferRunFieldText(*buffer, k));
  const std::size_t at = field.find(findText);
  if (at == std::string::npos) return ReplaceOutcome::NotFound;
  std::string changed = field;
  changed.replace(at, findText.size(), replacement);
  if (changed.size() > FieldLimitOf(k)) return ReplaceOutcome::TooLong;
  char* area = BufferFieldArea(buffer, k);
  std::memcpy(area, changed.data(), changed.size());
  // The zero lies past the text, so an area needs one byte more than its field's limit.
  area[changed.size()] = 0;
  // With a count of 0 the first link reads as empty, so text put into it would stay unseen without
  // this.
  if (k == books::kLinksField && buffer->linkCount == 0 && !changed.empty()) buffer->linkCount = 1;
  return ReplaceOutcome::Replaced;
}

}  // namespace config
