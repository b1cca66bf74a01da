/*
 * Reads and edits text files of "[section]" and "key=value" lines, leaving the lines it does not
 * change as they were. ProfileFile::Parse splits the bytes into lines, the getters search those
 * lines, SetString changes or inserts one, and Serialize joins them again. The free functions load
 * the file anew on each call, under one process-wide mutex. Writers also take turns with other
 * processes through FolderTurn, and report a failure once both locks are released.
 */
#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// '\r' is among the blanks because lines are split at '\n' alone: trimming also removes the '\r'
// of a CRLF line.
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Folds A-Z alone, whatever the locale; bytes above 127 must match exactly.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A name or value must stay on its one line.
std::string_view OneLine(std::string_view text) {
  // The length 3 keeps the zero byte in the search set; without it the set would end before that
  // byte.
  return text.substr(0, std::min(text.find_first_of(std::string_view("\r\n\0", 3)), text.size()));
}

// The name of a section line ("[ name ]"), or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // The last ']' closes the name, so "[a]b]" is named "a]b". Without one the rest of the line is
  // the name: "[Main" gives "Main".
  const auto close = line.rfind(']');
  if (close != std::string_view::npos) line = line.substr(0, close);
  return Trim(line);
}

// Not recursive. RewriteProfile runs its change while holding this, so a change must not call the
// free read or write functions below.
std::mutex& FileMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

int ParseProfileInt(std::string_view value) {
  // GetPrivateProfileInt reads the value into a 30-character buffer first.
  value = value.substr(0, std::min<std::size_t>(value.size(), 29));
  std::size_t i = 0;
  while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // Unsigned arithmetic lets a long number wrap around without undefined behaviour: "4294967295"
  // gives -1. Digits end at the first other character, so "12abc" gives 12 and "abc" gives 0.
  std::uint32_t result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10u + static_cast<std::uint32_t>(value[i] - '0');
  }
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

ProfileFile ProfileFile::Parse(std::string_view bytes) {
  ProfileFile file;
  std::size_t start = 0;
  // A closing '\n' adds no empty line: "a\n" gives the one line "a", while "a\nb" gives two and
  // clears finalNewline_, so that Serialize adds no line break after "b".
  while (start < bytes.size()) {
    const auto end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      file.lines_.emplace_back(bytes.substr(start));
      file.finalNewline_ = false;
      break;
    }
    file.lines_.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  // The first line decides for the file, and its '\r' counts only if a '\n' followed it. The '\r'
  // stays in the stored line, so files with mixed line ends keep them.
  file.crlf_ = !file.lines_.empty() && !file.lines_.front().empty() &&
               file.lines_.front().back() == '\r' && (file.lines_.size() > 1 || file.finalNewline_);
  return file;
}

std::string ProfileFile::Serialize() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    out += lines_[i];
    if (i + 1 < lines_.size() || finalNewline_) out += '\n';
  }
  return out;
}

std::optional<std::size_t> ProfileFile::FindSection(std::string_view section) const {
  section = Trim(section);
  // The first section of that name wins; a later one with the same name is not searched.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i]);
    if (name && EqualsIgnoringCase(*name, section)) return i;
  }
  return std::nullopt;
}

// One past the section's last line: the index of the next section line, or lines_.size().
std::size_t ProfileFile::SectionEnd(std::size_t sectionLine) const {
  std::size_t i = sectionLine + 1;
  while (i < lines_.size() && !SectionName(lines_[i])) ++i;
  return i;
}

std::optional<ProfileFile::KeyLine> ProfileFile::FindKey(std::size_t sectionLine,
                                                         std::string_view key) const {
  key = Trim(key);
  const std::size_t end = SectionEnd(sectionLine);
  for (std::size_t i = sectionLine + 1; i < end; ++i) {
    const std::string_view line = lines_[i];
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // The offset counts in the untrimmed line, so that SetString can cut there: "  Key = v" has
    // its '=' at 6 and gives 7. The first '=' ends the name, so a value may hold more of them.
    if (EqualsIgnoringCase(Trim(line.substr(0, equals)), key)) return KeyLine{i, equals + 1};
  }
  return std::nullopt;
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
  const auto sectionLine = FindSection(section);
  if (!sectionLine) return std::nullopt;
  const auto keyLine = FindKey(*sectionLine, key);
  if (!keyLine) return std::nullopt;
  std::string_view value = std::string_view(lines_[keyLine->index]).substr(keyLine->valueOffset);
  value = Trim(value.substr(0, std::min(value.find('\0'), value.size())));
  // One pair of matching quotes is removed after trimming, so blanks inside it survive. The size
  // check keeps a lone quote character from counting as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
  auto value = Find(section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  const auto value = Find(section, key);
  // A key with an empty value gives the default too, but text without a number gives 0 through
  // ParseProfileInt.
  if (!value || value->empty()) return defaultValue;
  return ParseProfileInt(*value);
}

void ProfileFile::SetString(std::string_view section, std::string_view key,
                            std::string_view value) {
  // Names are cut and trimmed before the search, so the text looked up is the text that would be
  // written. The value is cut to one line but not trimmed.
  section = Trim(OneLine(section));
  key = Trim(OneLine(key));
  value = OneLine(value);
  const std::string suffix = LineBreakSuffix();
  const auto sectionLine = FindSection(section);
  if (!sectionLine) {
    if (!lines_.empty() && !finalNewline_) finalNewline_ = true;  // end the last line first
    lines_.push_back("[" + std::string(section) + "]" + suffix);
    lines_.push_back(std::string(key) + "=" + std::string(value) + suffix);
    finalNewline_ = true;
    return;
  }
  if (const auto keyLine = FindKey(*sectionLine, key)) {
    std::string& line = lines_[keyLine->index];
    // The resize below also drops the '\r' of a CRLF line, so it is noted here and put back: "Key
    // = old\r" set to "new" becomes "Key = new\r".
    const bool hadCr = !line.empty() && line.back() == '\r';
    // Keep the line's own spacing after the '=' ("Key = value").
    std::size_t keep = keyLine->valueOffset;
    while (keep < line.size() && (line[keep] == ' ' || line[keep] == '\t')) ++keep;
    line.resize(keep);
    line += value;
    if (hadCr) line += '\r';
    return;
  }
  // After the section's last non-blank line, so that a blank line before the
  // next section stays where it is.
  std::size_t insertAt = SectionEnd(*sectionLine);
  while (insertAt > *sectionLine + 1 && Trim(lines_[insertAt - 1]).empty()) --insertAt;
  if (insertAt == lines_.size() && !finalNewline_) finalNewline_ = true;
  // For "[A]", "x=1", "", "[B]" the section ends at 3 and the blank line moves insertAt back to 2,
  // so the new key follows "x=1". The bound in the loop keeps it below the section line even when
  // the section is empty.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                std::string(key) + "=" + std::string(value) + suffix);
}

void ProfileFile::SetInt(std::string_view section, std::string_view key, int value) {
  // The longest value, "-2147483648", needs 12 bytes with its closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "%i", value);
  SetString(section, key, text);
}

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
  // Readers take this mutex but no FolderTurn, so they do not wait for another process's rewrite.
  std::lock_guard lock(FileMutex());
  const auto bytes = ReadFileOrEmpty(path);
  if (!bytes) return std::string(defaultValue);
  return ProfileFile::Parse(*bytes).GetString(section, key, defaultValue);
}

int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key,
                   int defaultValue) {
  std::lock_guard lock(FileMutex());
  const auto bytes = ReadFileOrEmpty(path);
  if (!bytes) return defaultValue;
  return ProfileFile::Parse(*bytes).GetInt(section, key, defaultValue);
}

namespace {

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

ProfileWriteFailureReporter& Reporter() {
  static ProfileWriteFailureReporter reporter;
  return reporter;
}

void ReportWriteFailure(const std::string& path, const std::string& error) {
  // Called on a copy after the lock is released, so a reporter may itself install another one
  // without a deadlock.
  ProfileWriteFailureReporter reporter;
  {
    std::lock_guard lock(ReporterMutex());
    reporter = Reporter();
  }
  if (reporter) reporter(path, error);
}

// Each rewrite reads, changes and replaces the whole file: two copies of the
// program rewriting one at once would lose the change of the one that read
// first. They take turns through a lock on the file's folder (the file
// itself is replaced, so its lock would not last). A holder that does not let
// go within a few seconds (stopped, or a file system without locks) is not
// waited for.
class FolderTurn {
 public:
  explicit FolderTurn(const std::string& path) {
    const std::string folder = FolderOfPath(path);
    // A path without '/' has an empty folder, which stands for the current directory. O_CLOEXEC
    // keeps a program started meanwhile from inheriting the descriptor and with it the lock.
    fd_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened gives no turn, and the rewrite goes on without one.
    if (fd_ < 0) return;
    // Tries without blocking, about a millisecond apart. The count adds up the sleeps asked for,
    // not measured time, so the real wait can exceed kLongestWaitMs. After a break the object
    // holds the descriptor but no lock.
    for (int waited = 0; flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kStepMs) {
      if (errno != EWOULDBLOCK || waited >= kLongestWaitMs) break;
      usleep(kStepMs * 1000);
    }
  }
  ~FolderTurn() {
    // Closing the descriptor gives up the lock, if it was obtained.
    if (fd_ >= 0) close(fd_);
  }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

 private:
  static constexpr int kStepMs = 1;
  static constexpr int kLongestWaitMs = 3000;
  int fd_ = -1;
};

// Runs change on the parsed file and writes the result back. True means that the file holds the
// wanted text, even if nothing had to be written.
template <typename Change>
bool RewriteProfile(const std::string& path, Change change) {
  std::string error;
  {
    std::lock_guard lock(FileMutex());
    // Taken after the mutex, because flock also conflicts between two descriptors opened in one
    // process: threads would otherwise poll against each other here. It must cover both the read
    // and the write, or a change made in between would be lost.
    const FolderTurn turn(path);
    const auto bytes = ReadFileOrEmpty(path, &error);
    if (bytes) {
      ProfileFile file = ProfileFile::Parse(*bytes);
      change(file);
      const std::string updated = file.Serialize();
      // Setting a value that is already there leaves the text equal, and the file is not replaced.
      if (updated == *bytes || WriteFileAtomically(path, updated, &error)) return true;
    }
    // An unreadable file is not rewritten: that would lose what it holds.
  }
  // Outside the block, so both locks are free and the reporter may read or write profiles itself.
  ReportWriteFailure(path, error);
  return false;
}

}  // namespace

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  // Capturing by reference is enough: the change runs before RewriteProfile returns, while the
  // caller's texts still exist.
  return RewriteProfile(path, [&](ProfileFile& file) { file.SetString(section, key, value); });
}

bool WriteProfileInt(const std::string& path, std::string_view section, std::string_view key,
                     int value) {
  return RewriteProfile(path, [&](ProfileFile& file) { file.SetInt(section, key, value); });
}

// An empty reporter turns the reports off; the writers still return false on failure.
void SetProfileWriteFailureReporter(ProfileWriteFailureReporter reporter) {
  std::lock_guard lock(ReporterMutex());
  Reporter() = std::move(reporter);
}

}  // namespace platform
