#pragma once
// The byte rules of delimited text: which bytes a field may hold, which end
// it under each delimiter, what export writes after a field, and the clean-up
// applied to imported texts. Text is Windows-1252 bytes.

#include <string>
#include <string_view>

#include "config/FieldOrderEntry.h"

namespace config {

// 0x20-0x7D and 0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99; 0x7E is not printable.
bool IsPrintableChar(unsigned char c);

// 0x20-0x7E, carriage return and line feed.
bool IsPlainChar(unsigned char c);

// Whether text[position] ends a field under the entry's delimiter. Multiple
// Spaces needs a blank at `position` and one before it.
bool IsDelimiter(const FieldOrderEntry& entry, const char* text, int position);

// What export writes after a field of this entry; empty for an unknown id.
std::string_view DelimiterText(const FieldOrderEntry& entry);

// A leading double quote is removed, and with it a closing one at the end.
void RemoveQuotes(std::string& text);
void RemoveQuotes(char* text);

// Lower-cases the text, then upper-cases every letter that starts it or
// follows a blank.
void CapitaliseWords(char* text);
void CapitaliseWords(std::string& text);

}  // namespace config
