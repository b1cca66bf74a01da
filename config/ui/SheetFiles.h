#pragma once
// File names on the import/export sheet: kept as 1252 text like all stored
// text, turned into the system's own path only to open the file.

#include <QString>
#include <string>

class QWidget;

namespace config::ui {

// A file name edit and the settings keys take paths of up to 364 characters.
inline constexpr std::size_t kMaxPathLength = 364;

std::string OsPath(const std::string& ansiPath);

// A file dialog moves the current directory to the folder of the file chosen.
void MoveCurrentDirectoryTo(const std::string& ansiPath);

// The sheet's file dialogs and boxes belong to the main window when there is one.
QWidget* DialogOwner(QWidget* page);

// An error box with the file name in place of "%s".
void ShowFileError(QWidget* owner, const char* format, const std::string& ansiPath);

}  // namespace config::ui
