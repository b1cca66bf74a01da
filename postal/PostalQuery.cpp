/*
 * Tells whether a query has a field for each address role, and parses the leading number of a
 * postal text by hand.
 */
#include "postal/PostalQuery.h"

#include <algorithm>
#include <limits>

namespace postal {

bool PostalQuery::HasAllRoles() const {
  return std::none_of(roleFields.begin(), roleFields.end(), [](std::int32_t f) { return f < 0; });
}

std::int32_t LeadingPostalNumber(std::string_view text) {
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at 2147483648 after each digit keeps the 64-bit product from overflowing on a long
    // text, yet lets -2147483648 through exactly.
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace postal
