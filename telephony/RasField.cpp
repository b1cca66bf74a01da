/*
 * Splits the field from its right end, password first, then user and number: "555-1234 [ann:pw]"
 * gives "pw", "ann" and "555-1234 " with its blank.
 */
#include "telephony/RasField.h"

namespace telephony {

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '-' || c == ':' || c == '\\';
}

}  // namespace

void ParseRasField(std::string_view field, RasFieldParts& parts) {
  std::string_view text = field.substr(0, 254);
  // The first character always stays.
  while (text.size() > 1 && (text.back() == ' ' || text.back() == ']')) text.remove_suffix(1);
  if (text.size() < 3) return;
  std::size_t separator = 0;
  // Starting one before the last character leaves the password at least one character; stopping at
  // 1 keeps text before the separator.
  for (std::size_t i = text.size() - 2; i >= 1; --i) {
    if (IsSeparator(text[i])) {
      separator = i;
      break;
    }
  }
  if (separator == 0) return;
  parts.password = std::string(text.substr(separator + 1));
  text = text.substr(0, separator);
  for (std::size_t i = separator - 1; i >= 1; --i) {
    if (text[i] == '[') {
      parts.user = std::string(text.substr(i + 1));
      parts.number = std::string(text.substr(0, i));
      break;
    }
  }
}

}  // namespace telephony
