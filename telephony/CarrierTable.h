#pragma once
// The built-in long-distance carriers: {access code, name}. Row 0, "default",
// has no code; every other code is a blank and five digits.

#include <array>
#include <string_view>

namespace telephony {

struct CarrierEntry {
  std::string_view code;
  std::string_view name;
};

inline constexpr int kCarrierCount = 41;
extern const std::array<CarrierEntry, kCarrierCount> CarrierTable;

// The code of a row; "" for row 0 and for a row outside the table.
std::string_view CarrierCode(int row);

}  // namespace telephony
