/*
 * Converts a field order to and from its fixed 400-byte image and moves that image to and from
 * disk. Reading gathers up to 400 bytes and gives whatever arrived to the decoder, which pads a
 * short image and cuts the order at its first unusable entry. Writing encodes all 50 entries and
 * leaves replacing the file to WriteFileAtomically.
 */
#include "config/FieldOrderFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "platform/RegularFile.h"

namespace config {
namespace {

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(suffix[i])) return false;
  }
  return true;
}

// Reads errno, so it must run before any call that can change it, such as close.
bool Fail(std::string* error, const char* what, const std::string& path) {
  if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

FieldOrder DecodeFieldOrder(std::string_view bytes) {
  std::uint8_t image[kFieldOrderFileSize] = {};
  for (std::size_t i = 0; i < bytes.size() && i < kFieldOrderFileSize; ++i) {
    image[i] = static_cast<std::uint8_t>(bytes[i]);
  }
  FieldOrder order{};
  for (int k = 0; k < kFieldOrderEntries; ++k) {
    // Entry k takes bytes 8k to 8k + 7: entry 2 has its field number at 16 and its delimiter at
    // 20.
    FieldOrderEntry entry{platform::LoadI32(image + 8 * k), platform::LoadI32(image + 8 * k + 4)};
    if (!IsUsableEntry(entry)) break;
    order[k] = entry;
  }
  return order;
}

// Entries after the first unusable one are written as they stand; it is decoding that drops them.
std::string EncodeFieldOrder(const FieldOrder& order) {
  std::uint8_t image[kFieldOrderFileSize] = {};
  for (int k = 0; k < kFieldOrderEntries; ++k) {
    platform::StoreI32(image + 8 * k, order[k].fieldNumber);
    platform::StoreI32(image + 8 * k + 4, order[k].delimiter);
  }
  return std::string(reinterpret_cast<const char*>(image), sizeof image);
}

bool ReadFieldOrderFile(const std::string& path, FieldOrder& order, std::string* error) {
  int fd = platform::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return Fail(error, "cannot open", path);
  char image[kFieldOrderFileSize];
  std::size_t got = 0;
  // One read may deliver fewer bytes than asked, so reading goes on until the image is full or the
  // file ends.
  while (got < kFieldOrderFileSize) {
    ssize_t n = ::read(fd, image + got, kFieldOrderFileSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, "cannot read", path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  order = DecodeFieldOrder(std::string_view(image, got));
  return true;
}

std::string FieldOrderFileName(std::string name) {
  if (!EndsWithNoCase(name, kFieldOrderExtension)) name += kFieldOrderExtension;
  return name;
}

bool WriteFieldOrderFile(const std::string& path, const FieldOrder& order, std::string* error) {
  return platform::WriteFileAtomically(path, EncodeFieldOrder(order), error);
}

}  // namespace config
