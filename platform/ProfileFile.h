#pragma once
// Private profile ("ini") files with the Windows semantics:
// - section and key names match without regard to ASCII case;
// - "key=value" lines; blanks around names and values are dropped on read,
//   and one pair of matching quotes ('...' or "...") around a value as well;
// - lines starting with ';' are comments; the first matching section and the
//   first matching key in it count;
// - a missing key gives the caller's default; integers read like
//   GetPrivateProfileInt (an empty value gives the default, a value that is not
//   a number reads 0) and are written with "%i";
// - writing a key changes only that line (or adds it), keeping every other
//   line, comment and blank line as it was.
// A missing file reads as empty. Values are written as given, except that a
// line break or a NUL, which would end the line, ends the value there.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileFile {
 public:
  ProfileFile() = default;
  // Any bytes are accepted; lines that are neither sections, keys nor
  // comments are kept and ignored.
  static ProfileFile Parse(std::string_view bytes);
  std::string Serialize() const;

  // The value, trimmed and unquoted; nothing when the key is absent.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

  void SetString(std::string_view section, std::string_view key, std::string_view value);
  void SetInt(std::string_view section, std::string_view key, int value);

 private:
  struct KeyLine {
    std::size_t index;        // line index
    std::size_t valueOffset;  // just after the '='
  };
  std::optional<std::size_t> FindSection(std::string_view section) const;
  // The end of a section's lines (the next section line or the end).
  std::size_t SectionEnd(std::size_t sectionLine) const;
  std::optional<KeyLine> FindKey(std::size_t sectionLine, std::string_view key) const;
  std::string LineBreakSuffix() const { return crlf_ ? "\r" : ""; }

  std::vector<std::string> lines_;  // without their '\n' (a '\r' stays)
  bool finalNewline_ = true;        // the last line ended with '\n'
  bool crlf_ = false;               // the file's lines end with "\r\n"
};

// GetPrivateProfileInt's reading of a value: leading blanks, an optional sign,
// decimal digits up to the first other character (none: 0); wraps at 32 bits.
int ParseProfileInt(std::string_view value);

// File access. Every call reads the file afresh; writes replace the file
// whole (temporary file + rename) and fail, leaving it untouched, when the
// existing file cannot be read. Calls from several threads are serialised,
// and rewrites by several processes take turns, so none loses another's key.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue);
int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int defaultValue);
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
bool WriteProfileInt(const std::string& path, std::string_view section, std::string_view key,
                     int value);

// Told of every write that failed, with the file's path and what went wrong,
// after the write has let go of the files (it may show a box). Without one a
// failed write only returns false.
using ProfileWriteFailureReporter =
    std::function<void(const std::string& path, const std::string& error)>;
void SetProfileWriteFailureReporter(ProfileWriteFailureReporter reporter);

}  // namespace platform
