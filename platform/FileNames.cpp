#include "platform/FileNames.h"

#include "platform/AnsiText.h"

namespace platform {

std::string FileNameOfStoredText(std::string_view stored) {
  return AnsiToUtf8(stored);
}

std::optional<std::string> StoredTextOfFileName(std::string_view fileName) {
  std::string stored = Utf8ToAnsi(fileName);
  // A character without a 1252 byte became '?': the way back tells.
  if (AnsiToUtf8(stored) != fileName) return std::nullopt;
  return stored;
}

}  // namespace platform
