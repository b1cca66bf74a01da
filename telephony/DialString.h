#pragma once
// Small text steps of dialing: the leading junk of a stored number, letters
// on the keypad, and the characters that may reach a modem.

#include <string>
#include <string_view>

namespace telephony {

// Removes leading characters until the first is a digit 1-9 or an ASCII
// letter (a leading 0 goes as well).
void StripLeadingJunk(std::string& text);

// Upper-cases, then puts each letter's keypad digit in its place (Q and Z
// have none and stay).
void LettersToDigits(std::string& text);

// Dial characters: digits, * # , W P T ! @, blank, parentheses and hyphen.
bool IsDialCharacter(char c);
// The number with every other character left out, so that nothing in a
// stored number (a carriage return, a ';', another command) can end the dial
// command or start a further one.
std::string DialCharactersOnly(std::string_view number);

}  // namespace telephony
