// Record texts (names, addresses, subjects, file names) made into an
// Internet message: whatever the bytes, every header stays one header (no
// bare line break, no line over 78 characters), a text never reaches the
// header block except encoded, and an address that passes the check holds
// nothing that could end a header or add an option.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/MimeMessage.h"

using namespace platform::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Four texts separated by NUL bytes: name, subject, file name, address.
  std::string texts[4];
  std::size_t start = 0;
  for (int i = 0; i < 4 && start <= bytes.size(); ++i) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    texts[i] = std::string(bytes.substr(start, end - start));
    start = end + 1;
  }
  const std::string& address = texts[3];
  if (IsUsableMailAddress(address)) {
    if (address.empty() || address.size() > 254 || address.front() == '-') __builtin_trap();
    for (unsigned char c : address) {
      if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == ',') __builtin_trap();
    }
  }
  MimeMessageParts parts;
  parts.from = {texts[0], "me@example.org"};
  parts.to = {texts[0], "you@example.org"};
  parts.subject = texts[1];
  parts.date = "Sat, 19 Dec 2026 04:05:06 +0000";
  parts.messageId = "id@example.org";
  parts.boundary = "=_b";
  parts.receiptRequested = true;
  parts.hasAttachment = true;
  parts.attachmentName = texts[2];
  parts.attachment = texts[1];
  const std::string message = BuildMimeMessage(parts);
  const std::size_t headerEnd = message.find("\n\n");
  if (headerEnd == std::string::npos) __builtin_trap();
  std::size_t lineStart = 0;
  while (lineStart < message.size()) {
    std::size_t end = message.find('\n', lineStart);
    if (end == std::string::npos) __builtin_trap();  // every line ends with LF
    const std::string_view line(message.data() + lineStart, end - lineStart);
    if (line.size() > 78) __builtin_trap();
    for (unsigned char c : line) {
      if (c == '\r' || c == 0 || c >= 0x80) __builtin_trap();
    }
    // In the header block every line starts a known header or folds one.
    if (lineStart < headerEnd && !line.empty() && line.front() != ' ') {
      const std::string_view name = line.substr(0, line.find(':'));
      if (name != "From" && name != "To" && name != "Subject" && name != "Date" &&
          name != "Message-ID" && name != "MIME-Version" && name != "Disposition-Notification-To" &&
          name != "Content-Type")
        __builtin_trap();
    }
    lineStart = end + 1;
  }
  return 0;
}
