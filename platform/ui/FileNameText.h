#pragma once
// The file-name rule of platform/FileNames.h for paths Qt holds: a stored
// Windows-1252 text names the file whose UTF-8 name it spells.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace platform::ui {

QString PathOfStoredText(std::string_view stored);
// Nothing when Windows-1252 cannot hold the path.
std::optional<std::string> StoredTextOfPath(const QString& path);
// A chosen file's path as the text to store; when the code page cannot hold
// it the user is told (in a box owned by owner) and nothing is returned.
std::optional<std::string> StoredTextOfChosenPath(QWidget* owner, const QString& path);

}  // namespace platform::ui
