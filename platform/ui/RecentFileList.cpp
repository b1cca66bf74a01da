/*
 * Keeps a bounded list of paths in memory and mirrors it into numbered profile keys. Add and
 * Remove save as soon as they change the list, while Load replaces the list from the file.
 * Positions count from 0 in the code but from 1 in the keys and the menu.
 */
#include "platform/ui/RecentFileList.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/ProfileFile.h"
#include "platform/ui/FileNameText.h"

namespace platform::ui {

namespace {

constexpr const char* kSection = "Recent File List";

std::string KeyOf(std::size_t index) {
  return "File" + std::to_string(index + 1);
}

}  // namespace

RecentFileList::RecentFileList(std::string profilePath, std::size_t size)
    : profilePath_(std::move(profilePath)), size_(size) {}

void RecentFileList::Load() {
  entries_.clear();
  for (std::size_t i = 0; i < size_; ++i) {
    const std::string value = platform::ReadProfileString(profilePath_, kSection, KeyOf(i), "");
    // Gaps close up: with File1 empty and File2 filled, the path of File2 becomes entry 0.
    if (value.empty()) continue;
    entries_.push_back(PathOfStoredText(value));
  }
}

bool RecentFileList::Save() const {
  bool ok = true;
  for (std::size_t i = 0; i < size_; ++i) {
    // Slots past the end are blanked, so a shortened list leaves no old paths behind: with 2
    // entries and a size of 4, File3 and File4 become empty.
    const std::string value =
        i < entries_.size() ? StoredTextOfPath(entries_[i]).value_or("") : "";
    // Rewrite only what differs, so an unchanged list leaves the file alone.
    if (platform::ReadProfileString(profilePath_, kSection, KeyOf(i), "") == value) continue;
    // The write stands to the left of &&, so later slots are still tried after one has failed.
    ok = platform::WriteProfileString(profilePath_, kSection, KeyOf(i), value) && ok;
  }
  return ok;
}

void RecentFileList::Add(const QString& path) {
  // A path the settings' code page cannot hold is not listed at all.
  if (path.isEmpty() || size_ == 0 || !StoredTextOfPath(path)) return;
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > size_) entries_.resize(size_);
  Save();
}

void RecentFileList::Remove(std::size_t index) {
  if (index >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  Save();
}

QString RecentFileList::MenuText(std::size_t index) const {
  if (index >= entries_.size()) return {};
  QString name = QFileInfo(entries_[index]).fileName();
  // A single ampersand would mark a shortcut key in the menu: "a&b.txt" at index 0 gives "&1
  // a&&b.txt".
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

}  // namespace platform::ui
