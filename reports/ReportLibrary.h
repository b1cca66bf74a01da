#pragma once
// The layout files of the data directory. Names are plain file names, as
// stored texts (Windows-1252; the files' own names are UTF-8); they
// are matched against the folder's files without regard to ASCII case, so
// that a name the designer upper-cases still finds "ab.RPT". A name holding a
// '/' (or "." and "..") names no layout.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/ReportLayout.h"

namespace reports {

enum class ReportLoadError {
  None,
  CannotOpen,    // no such file, or it cannot be read
  WrongVersion,  // "Invalid report version for report %s"
  Damaged,       // cut short: "Error loading report"
};

struct ReportLoadResult {
  ReportLoadError error = ReportLoadError::None;
  ReportLayout layout;   // as read, with the slot plan applied; only on success
  std::string fileName;  // the file's own name in the folder
};

inline constexpr std::string_view kCannotOpenReport = "Cannot open report %s";
inline constexpr std::string_view kInvalidReportVersion = "Invalid report version for report %s";
inline constexpr std::string_view kErrorLoadingReport = "Error loading report";

// What the designer does when it opens a layout by name.
struct ReportOpenResult {
  bool loaded = false;  // layout holds the file's; else the designer resets
  ReportLayout layout;
  std::string name;     // the upper-cased name that was opened
  std::string message;  // to show before going on; empty when none
  bool errorIcon = false;
};

class ReportLibrary {
 public:
  // The data directory of the settings.
  ReportLibrary();
  explicit ReportLibrary(std::string folder);

  const std::string& Folder() const { return folder_; }

  // The names of the normal files ending in ".rpt" (any case), sorted.
  std::vector<std::string> List() const;
  // The folder's file that matches name without regard to case; an exact
  // match wins over others.
  std::optional<std::string> Find(std::string_view name) const;

  // Never changes a layout held by the caller.
  ReportLoadResult Load(std::string_view name) const;

  // The first of List() that Load() accepts.
  std::optional<std::string> FirstLoadableReport() const;

  // The name is upper-cased; an empty name, or one that matches no file,
  // gives way to the first layout of the folder that loads. A loaded layout
  // becomes "Last Report"; a refused one gives its message, and "Last Report"
  // is cleared when it named that file. With no layout nothing is stored.
  ReportOpenResult Open(std::string_view name) const;

  // The file name a save of the list text uses: the text (cut to 254
  // characters) when it ends in ".RPT" in any case, else the text with
  // ".RPT"; an existing file matching it keeps its own spelling.
  std::string SaveFileName(std::string_view listText) const;
  // Writes the layout whole (temporary file and rename) and stores the file
  // name as "Last Report". On failure the file and the setting are unchanged
  // and error says why.
  bool Save(const std::string& fileName, const ReportLayout& layout, std::string* error) const;

 private:
  // The file of the folder that a stored name stands for.
  std::string FilePath(std::string_view name) const;

  std::string folder_;
};

// The entry of the report list to select: the first that begins with
// lastReport, compared without regard to case (names are stored upper-cased).
std::optional<std::size_t> ReportListSelection(const std::vector<std::string>& names,
                                               std::string_view lastReport);

// The message with its "%s" replaced by name.
std::string FormatReportMessage(std::string_view format, std::string_view name);

// A plain file name: not empty, no '/', not "." or "..".
bool IsPlainFileName(std::string_view name);
std::string UpperCaseAscii(std::string_view text);

// The "Last Report" setting; kNoLastReport is what it reads as when absent.
// Cleared, it reads as empty.
inline constexpr std::string_view kNoLastReport = " ";
std::string LastReport(std::string_view defaultText = {});
bool SetLastReport(std::string_view fileName);

}  // namespace reports
