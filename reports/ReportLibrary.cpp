/*
 * Finds, reads, opens and saves the layout files of one folder, and keeps the "Last Report"
 * setting in step with what was opened or saved. Lookups list the folder afresh, so no file names
 * are cached between calls. Load goes through Find to get the file's own spelling, then reads,
 * parses and applies the slot plan; Open wraps Load with a fallback, the messages and the setting.
 * Save stores the setting only once its file is written.
 */
#include "reports/ReportLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "platform/RegularFile.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"

namespace reports {
namespace {

// Bytes outside a-z pass unchanged, so accented Windows-1252 letters match only in the same case.
char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The sizes are compared first because std::equal gets only the start of b and would read past a
// shorter one.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

bool EndsWithRpt(std::string_view name) {
  return name.size() >= 4 && EqualIgnoringCase(name.substr(name.size() - 4), ".RPT");
}

// The stored texts of the folder's normal files (a link to one counts),
// sorted; a file whose name the code page cannot hold is not listed.
std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An empty folder means the current directory. A folder that cannot be opened sets ec and gives
  // an empty list; an error midway keeps the names gathered so far.
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    // The type check has its own error code, so one unreadable entry is skipped without ending the
    // loop through ec.
    if (!it->is_regular_file(typeError)) continue;
    if (std::optional<std::string> name =
            platform::StoredTextOfFileName(it->path().filename().string()))
      names.push_back(std::move(*name));
  }
  // Directory order is unspecified; sorting by bytes makes Find and FirstLoadableReport pick the
  // same file each time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A NUL is refused too, since a path handed to the system as a C string would end there.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), FoldAscii);
  return upper;
}

ReportLibrary::ReportLibrary() : folder_(CSettings().GetDataDirectory()) {}

// Checks nothing itself: Load passes a name that Find returned, and Save tests the name with
// IsPlainFileName first.
std::string ReportLibrary::FilePath(std::string_view name) const {
  return platform::JoinPath(folder_, platform::FileNameOfStoredText(name));
}
ReportLibrary::ReportLibrary(std::string folder) : folder_(std::move(folder)) {}

std::vector<std::string> ReportLibrary::List() const {
  std::vector<std::string> names = FileNames(folder_);
  std::erase_if(names, [](const std::string& name) { return !EndsWithRpt(name); });
  return names;
}

// With "AB.RPT" and "ab.RPT" in the folder, "ab.RPT" finds itself, while "Ab.rpt" gets "AB.RPT",
// the first in byte order.
std::optional<std::string> ReportLibrary::Find(std::string_view name) const {
  if (!IsPlainFileName(name)) return std::nullopt;
  std::optional<std::string> found;
  for (const std::string& file : FileNames(folder_)) {
    if (file == name) return file;
    if (!found && EqualIgnoringCase(file, name)) found = file;
  }
  return found;
}

ReportLoadResult ReportLibrary::Load(std::string_view name) const {
  ReportLoadResult result;
  const std::optional<std::string> file = Find(name);
  if (!file) {
    result.error = ReportLoadError::CannotOpen;
    return result;
  }
  // Only the layout's bytes are read; anything after them is not ours.
  const platform::FileRead fileRead =
      platform::ReadRegularFileStart(FilePath(*file), kReportLayoutSize);
  if (fileRead.error != platform::FileReadError::None) {
    result.error = ReportLoadError::CannotOpen;
    return result;
  }
  ReportReadResult read = ParseReportLayout(fileRead.bytes);
  switch (read.error) {
    case ReportReadError::None:
      break;
    case ReportReadError::WrongVersion:
      result.error = ReportLoadError::WrongVersion;
      return result;
    case ReportReadError::Short:
      result.error = ReportLoadError::Damaged;
      return result;
  }
  result.layout = read.layout;
  // Parsing leaves the slot plan unapplied, so it is enforced here before a caller sees the
  // layout.
  result.layout.EnforceSlotPlan();
  result.fileName = *file;
  return result;
}

// Goes through Load and not Open, so trying the files in turn leaves "Last Report" alone.
std::optional<std::string> ReportLibrary::FirstLoadableReport() const {
  for (const std::string& name : List()) {
    if (Load(name).error == ReportLoadError::None) return name;
  }
  return std::nullopt;
}

ReportOpenResult ReportLibrary::Open(std::string_view name) const {
  ReportOpenResult result;
  std::string wanted = UpperCaseAscii(name);
  // With no layout named, a refused file is passed over: it would otherwise
  // greet every start of the designer with its error.
  if (wanted.empty() || !Find(wanted)) {
    // When nothing loads, wanted keeps the requested name and Load below reports that it cannot be
    // opened; an empty name returns without a message.
    if (std::optional<std::string> first = FirstLoadableReport()) wanted = *first;
  }
  if (wanted.empty()) return result;
  // Only the reported name is upper-cased again; Load gets the fallback file's own spelling and so
  // an exact match.
  result.name = UpperCaseAscii(wanted);
  ReportLoadResult load = Load(wanted);
  switch (load.error) {
    case ReportLoadError::None:
      result.loaded = true;
      result.layout = load.layout;
      SetLastReport(result.name);
      return result;
    case ReportLoadError::CannotOpen:
      result.message = FormatReportMessage(kCannotOpenReport, result.name);
      break;
    case ReportLoadError::WrongVersion:
      result.message = FormatReportMessage(kInvalidReportVersion, result.name);
      break;
    case ReportLoadError::Damaged:
      result.message = std::string(kErrorLoadingReport);
      result.errorIcon = true;
      break;
  }
  // Only a layout that loaded is remembered.
  if (EqualIgnoringCase(LastReport(), result.name)) SetLastReport("");
  return result;
}

// An empty lastReport begins every name and selects the first entry, whereas kNoLastReport, a
// single space, selects only a name that starts with a space.
std::optional<std::size_t> ReportListSelection(const std::vector<std::string>& names,
                                               std::string_view lastReport) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name.size() >= lastReport.size() &&
        EqualIgnoringCase(name.substr(0, lastReport.size()), lastReport))
      return i;
  }
  return std::nullopt;
}

// Only the first "%s" is replaced, so one inside name stays as text; a format without it comes
// back unchanged.
std::string FormatReportMessage(std::string_view format, std::string_view name) {
  std::string text(format);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// The text "labels" becomes "labels.RPT", and then "LABELS.rpt" if the folder holds that file, so
// the save replaces it instead of adding a second spelling.
std::string ReportLibrary::SaveFileName(std::string_view listText) const {
  const std::string_view text = listText.substr(0, CSettings::kMaxStringLength);
  std::string name(text);
  if (!EndsWithRpt(text)) name += ".RPT";
  if (std::optional<std::string> existing = Find(name)) return *existing;
  return name;
}

bool ReportLibrary::Save(const std::string& fileName, const ReportLayout& layout,
                         std::string* error) const {
  if (!IsPlainFileName(fileName)) {
    if (error) *error = "not a plain file name";
    return false;
  }
  if (!platform::WriteFileAtomically(FilePath(fileName), layout.Bytes(), error))
    return false;
  SetLastReport(fileName);
  return true;
}

std::string LastReport(std::string_view defaultText) {
  return CSettings().GetText(StringId::kSettingsSection, StringId::kLastReport, defaultText);
}

bool SetLastReport(std::string_view fileName) {
  return CSettings().PutString(StringId::kSettingsSection, StringId::kLastReport, fileName);
}

}  // namespace reports
