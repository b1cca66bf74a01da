/*
 * Turns stored file names into system paths, for opening files and for changing folder, and finds
 * the owner window for dialogs.
 */
#include "config/ui/SheetFiles.h"

#include <QWidget>

#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/WindowHandles.h"

namespace config::ui {

std::string OsPath(const std::string& ansiPath) {
  return platform::FileNameOfStoredText(ansiPath);
}

void MoveCurrentDirectoryTo(const std::string& ansiPath) {
  const std::string folder = platform::FolderOfPath(OsPath(ansiPath));
  // A path that yields no folder leaves the current directory alone.
  if (!folder.empty()) platform::ChangeCurrentDirectory(folder);
}

QWidget* DialogOwner(QWidget* page) {
  QWidget* main = platform::ui::MainWindow();
  // Without a main window, page is dereferenced and must not be null.
  return main != nullptr ? main : page->window();
}

void ShowFileError(QWidget* owner, const char* format, const std::string& ansiPath) {
  std::string text = format;
  // Plain replacement of the first "%s" only: a "%" in the file name is not read as a format.
  if (std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, ansiPath);
  platform::ShowMessageBox(platform::ui::HandleOf(owner), text, {}, platform::MessageIcon::Error);
}

}  // namespace config::ui
