/*
 * Maps mask numbers to mask texts by direct lookup; CMaskedText turns the text into positions.
 */
#include "editor/InputMask.h"

#include <array>

namespace editor {

namespace {

// The index is the mask number, so the order is fixed. A doubled slash stands for one literal
// slash: "99//99//99" displays eight positions, 99/99/99.
constexpr std::array<std::string_view, kLastInputMask + 1> kInputMasks = {
    "",  // 0: plain edit, never selected
    "(999) NNN-NNNN",
    "(999) NNN-NNNN [NNNN]",
    "(999) NNN-NNNN [NNNNN]",
    "999-99-9999",
    "99999",
    "99999-9999",
    "99999-999999",
    "",
    "99//99//99",
    "99:99:99",
    "99//99//99 - 99:99:99",
    "(999) NNN-NNNN XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
    "http:////XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
};

}  // namespace

std::optional<std::string_view> InputMask(int maskNumber) {
  if (maskNumber < 1 || maskNumber > kLastInputMask) return std::nullopt;
  return kInputMasks[static_cast<std::size_t>(maskNumber)];
}

bool IsDateMask(int maskNumber) {
  // Mask 10 is left out because it holds a time alone.
  return maskNumber == 9 || maskNumber == 11;
}

}  // namespace editor
