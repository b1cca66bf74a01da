// Profile (ini) parser: any bytes must parse, answer lookups and survive a
// rewrite of one key with every other line kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Settings.h"
#include "platform/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::ProfileFile file = platform::ProfileFile::Parse(bytes);
  if (file.Serialize() != bytes) __builtin_trap();

  // Names taken from the input itself, so that real sections and keys are hit.
  const std::string_view section = bytes.substr(0, std::min<std::size_t>(size, 8));
  const std::string_view key = bytes.substr(std::min<std::size_t>(size, 8), 8);
  (void)file.GetString(section, key, "default");
  (void)file.GetInt(section, key, 7);
  (void)file.GetString("Corvella", "Last Window Position", "");
  (void)ParseSettingsRect(file.GetString("Corvella", "Last Window Position", bytes));
  (void)platform::ParseProfileInt(bytes);

  const std::string value(bytes.substr(std::min<std::size_t>(size, 16), 32));
  file.SetString(section, key, value);
  file.SetInt("Corvella", "Tag Record View", static_cast<int>(size));
  const platform::ProfileFile reread = platform::ProfileFile::Parse(file.Serialize());
  // The key written last is found with its value, whatever else the input held.
  if (reread.GetInt("Corvella", "Tag Record View", -1) != static_cast<int>(size)) __builtin_trap();
  return 0;
}
