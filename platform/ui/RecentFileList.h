#pragma once
// The most recently used files, newest first, kept in a profile file of
// their own (section "Recent File List", keys "File1".."FileN").

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace platform::ui {

class RecentFileList {
 public:
  RecentFileList(std::string profilePath, std::size_t size);

  const std::string& ProfilePath() const { return profilePath_; }
  std::size_t Size() const { return size_; }
  const std::vector<QString>& Entries() const { return entries_; }

  // Reads the list from the profile file (missing file: empty list).
  void Load();
  // Writes the list; false when the file cannot be written.
  bool Save() const;

  // Puts path first (moving it when listed), drops what falls off the end,
  // and saves.
  void Add(const QString& path);
  void Remove(std::size_t index);

  // The menu text of an entry: "&1 name" with the file's name.
  QString MenuText(std::size_t index) const;

 private:
  std::string profilePath_;
  std::size_t size_;
  std::vector<QString> entries_;
};

}  // namespace platform::ui
