/*
 * Prepares stored number text for dialing with small, independent steps that look at ASCII
 * characters only.
 */
#include "telephony/DialString.h"

namespace telephony {

namespace {
bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

void StripLeadingJunk(std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && !((text[i] >= '1' && text[i] <= '9') || IsAsciiLetter(text[i]))) ++i;
  // "+0 12-3" becomes "12-3"; text with no digit 1-9 and no letter becomes empty.
  text.erase(0, i);
}

void LettersToDigits(std::string& text) {
  // A-Z on the keypad; Q and Z have no digit and stay as they are.
  static constexpr char kKeypad[] = "2223334445556667Q77888999Z";
  static_assert(sizeof kKeypad == 26 + 1);
  // "1-800-Flowers" becomes "1-800-3569377". W, P and T are converted like other letters, so dial
  // modifiers already in the text would turn into 9, 7 and 8.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') c = kKeypad[c - 'A'];
  }
}

bool IsDialCharacter(char c) {
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '*':
    case '#':
    case ',':
    case 'W':
    case 'P':
    case 'T':
    case '!':
    case '@':
    case ' ':
    case '(':
    case ')':
    case '-':
      return true;
    default:
      return false;
  }
}

// "555-1234;\r" gives "555-1234"; lower-case w, p and t are dropped too, as only their capitals
// are dial characters.
std::string DialCharactersOnly(std::string_view number) {
  std::string out;
  out.reserve(number.size());
  for (char c : number) {
    if (IsDialCharacter(c)) out.push_back(c);
  }
  return out;
}

}  // namespace telephony
