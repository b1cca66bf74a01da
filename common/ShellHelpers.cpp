/*
 * Copies the program's folder name into a string or a fixed buffer and recases ASCII words in
 * place, with both public ProperCase forms sharing one loop over a known length.
 */
#include "common/ShellHelpers.h"

#include <algorithm>
#include <cstring>

#include "platform/Paths.h"

std::string GetProgramDirectory() {
  return platform::ProgramDirectory();
}

int GetProgramDirectory(char* buffer, std::size_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return 0;
  const std::string directory = GetProgramDirectory();
  // One byte is kept for the terminator: with bufferSize 8 at most 7 characters are copied and a
  // longer path is cut.
  const std::size_t length = std::min(directory.size(), bufferSize - 1);
  std::memcpy(buffer, directory.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

namespace {

bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}

void ProperCase(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    char& c = text[i];
    // Only a blank starts a new word, so "o'neil-SMITH" becomes "O'neil-smith".
    const bool upper = i == 0 || text[i - 1] == ' ';
    if (upper && IsAsciiLower(c)) c = static_cast<char>(c - 'a' + 'A');
    if (!upper && IsAsciiUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

void ProperCase(std::string& text) {
  ProperCase(text.data(), text.size());
}

void ProperCase(char* text) {
  if (text != nullptr) ProperCase(text, std::strlen(text));
}
