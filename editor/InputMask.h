#pragma once
// The input masks that a field format's mask number selects.

#include <optional>
#include <string_view>

namespace editor {

// Highest mask number; 0 (and anything outside 1 to this) means a plain edit.
inline constexpr int kLastInputMask = 13;

// The mask text of a mask number from 1 to kLastInputMask; nothing for any
// other number. Mask 8 is the empty text.
std::optional<std::string_view> InputMask(int maskNumber);

// The masks that begin with a date whose year takes two positions (Date and
// the date-time masks).
bool IsDateMask(int maskNumber);

}  // namespace editor
