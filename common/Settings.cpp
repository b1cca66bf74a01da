/*
 * Reads and writes profile entries in one settings file, whose path is settled when a CSettings is
 * constructed. Numbers go directly to the platform's profile functions, while text reads meet in
 * GetText, which applies the length limit, and text writes meet in PutString. Rectangles and
 * folders are stored as text on top of these two.
 */
#include "common/Settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "resources/StringTable.h"

namespace {

// Copies text into a caller's buffer the way the profile functions do: at
// most bufferSize - 1 characters, always terminated.
int CopyToBuffer(std::string_view text, char* buffer, std::size_t bufferSize) {
  // The count returned leaves out the terminator: "abcdef" into a buffer of 4 stores "abc" and
  // returns 3.
  if (buffer == nullptr || bufferSize == 0) return 0;
  const std::size_t length = std::min(text.size(), bufferSize - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

std::string_view Name(unsigned id) {
  return StringText(id);
}

constexpr const char* kSettingsFileName = "Corvella.ini";

}  // namespace

// A file in the settings folder wins, so the copy is made only while there is none. With no file
// in either place the settings folder's path is returned, and the first write goes there. If
// reading, making the folder or writing fails, the file beside the program stays in use.
std::string SettingsFilePath() {
  const std::string folder = platform::ConfigDirectory();
  const std::string path = platform::JoinPath(folder, kSettingsFileName);
  if (platform::FileExists(path)) return path;
  const std::string beside = platform::ReplaceExtension(platform::ProgramPath(), "ini");
  if (beside == path || !platform::FileExists(beside)) return path;
  const std::optional<std::string> bytes = platform::ReadFileOrEmpty(beside);
  if (bytes && platform::MakeDirectories(folder) && platform::WriteFileAtomically(path, *bytes))
    return path;
  return beside;
}

std::string DefaultDataDirectory() {
  if (!platform::IsInstalledProgram()) return platform::ProgramDirectory();
  const std::string folder = platform::UserDataDirectory();
  platform::MakeDirectories(folder);
  return folder;
}

// Any '-' starts a number, even directly after a digit: "10-20 300" gives 10, -20, 300, 0. A '-'
// without digits after it reads as 0 and uses up one of the four places.
platform::Rect ParseSettingsRect(std::string_view text) {
  int values[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  auto isDigit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  for (int& value : values) {
    while (i < text.size() && !isDigit(i) && text[i] != '-') ++i;
    if (i == text.size()) break;
    const bool negative = text[i] == '-';
    if (negative) ++i;
    long long number = 0;
    for (; i < text.size() && isDigit(i); ++i) {
      // Capping at INT_MAX + 1 keeps long digit strings from overflowing and still lets
      // -2147483648 through; the clamp below brings the positive case down to 2147483647.
      number = std::min<long long>(number * 10 + (text[i] - '0'), INT_MAX + 1LL);
    }
    if (negative) number = -number;
    value = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
  }
  return platform::Rect{values[0], values[1], values[2], values[3]};
}

// Constructing may already copy a settings file into the settings folder, through
// SettingsFilePath().
CSettings::CSettings(const SettingsOwnerWindow* owner) : owner_(owner), path_(SettingsFilePath()) {}

bool CSettings::PutInt(unsigned section, unsigned key, int value) {
  // The settings folder may not exist before the first write, so it is made here.
  platform::MakeDirectories(platform::FolderOfPath(path_));
  return platform::WriteProfileInt(path_, Name(section), Name(key), value);
}

bool CSettings::PutString(unsigned section, unsigned key, std::string_view text) {
  platform::MakeDirectories(platform::FolderOfPath(path_));
  return platform::WriteProfileString(path_, Name(section), Name(key), text);
}

int CSettings::GetInt(unsigned section, unsigned key, int defaultValue) const {
  return platform::ReadProfileInt(path_, Name(section), Name(key), defaultValue);
}

std::string CSettings::GetText(unsigned section, unsigned key, std::string_view defaultText,
                               std::size_t maxLength) const {
  std::string value = platform::ReadProfileString(path_, Name(section), Name(key), defaultText);
  // The limit cuts the default text as well as a stored value; SIZE_MAX turns it off.
  if (value.size() > maxLength) value.resize(maxLength);
  return value;
}

int CSettings::GetString(unsigned section, unsigned key, unsigned defaultStringId, char* buffer,
                         std::size_t bufferSize) const {
  const std::string_view defaultText = defaultStringId == 0 ? "" : StringText(defaultStringId);
  return GetDefaultString(section, key, defaultText, buffer, bufferSize);
}

int CSettings::GetString(unsigned section, unsigned key, std::string& value) const {
  value = GetText(section, key, {}, kMaxStringLength);
  return static_cast<int>(value.size());
}

int CSettings::GetDefaultString(unsigned section, unsigned key, std::string_view defaultText,
                                char* buffer, std::size_t bufferSize) const {
  // This must come before bufferSize - 1 is formed, which would wrap for a size of 0 and lift the
  // limit.
  if (buffer == nullptr || bufferSize == 0) return 0;
  return CopyToBuffer(GetText(section, key, defaultText, bufferSize - 1), buffer, bufferSize);
}

int CSettings::GetRect(unsigned section, unsigned key, platform::Rect& rect,
                       const platform::Rect& defaultRect) const {
  // The whole value is read: four numbers with their signs can take more
  // than 19 characters ("-2147483648 -2147483648 ...").
  const std::string text = GetText(section, key, {}, SIZE_MAX);
  // The return value tells whether an entry was there, not how many numbers it held: "10 20 300
  // 400" returns 13.
  if (text.empty()) {
    rect = defaultRect;
    return 0;
  }
  rect = ParseSettingsRect(text);
  return static_cast<int>(text.size());
}

bool CSettings::SaveWindowRect(unsigned section, unsigned key) {
  if (owner_ == nullptr) return false;
  return SaveWindowRect(section, key, owner_->ScreenRect());
}

bool CSettings::SaveWindowRect(unsigned section, unsigned key, const platform::Rect& rect) {
  // Four ints of at most 11 characters, three spaces and the terminator need 48 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "%i %i %i %i", rect.left, rect.top, rect.right, rect.bottom);
  return PutString(section, key, text);
}

// The string overload leaves an unset directory empty, so a caller can tell; this one and the
// buffer overload, which calls it, put the default in its place.
std::string CSettings::GetDataDirectory() const {
  std::string directory;
  GetDataDirectory(directory);
  return directory.empty() ? DefaultDataDirectory() : directory;
}

int CSettings::GetDataDirectory(char* buffer, std::size_t bufferSize) const {
  return CopyToBuffer(GetDataDirectory(), buffer, bufferSize);
}

int CSettings::GetDataDirectory(std::string& directory) const {
  // Read whole: a cut path would name another folder.
  directory = platform::FileNameOfStoredText(
      GetText(StringId::kSettingsSection, StringId::kDataDirectory, {}, SIZE_MAX));
  return static_cast<int>(directory.size());
}

bool CSettings::SetDataDirectoryFromPath(std::string_view path) {
  const std::string folder = platform::FolderOfPath(path);
  const std::optional<std::string> stored = platform::StoredTextOfFileName(folder);
  // An unconvertible folder stores nothing, so the directory set earlier stays.
  if (folder.empty() || !stored) return false;
  return PutString(StringId::kSettingsSection, StringId::kDataDirectory, *stored);
}

bool CSettings::SetDirectoryFromPath(unsigned key, std::string& path) {
  std::string folder = platform::FolderOfPath(path);
  if (folder.empty()) return false;
  // path is cut before the folder is converted and stored, so the caller has the folder even when
  // one of those steps then returns false.
  path = std::move(folder);
  const std::optional<std::string> stored = platform::StoredTextOfFileName(path);
  return stored && PutString(StringId::kSettingsSection, key, *stored);
}

// With no directory set, GetDataDirectory() falls back to the default and may make the user's data
// folder on the way.
bool CSettings::ChangeToDataDirectory() const {
  return platform::ChangeCurrentDirectory(GetDataDirectory());
}
