#pragma once
// Opens a document with the desktop's handler for its type: "xdg-open" with
// the file's URL as its one argument, started through the program starter
// (no shell sees the path). Programs are never opened this way: a linked
// file that could run as one (executable, script, desktop entry) is refused.

#include <QString>

namespace platform::services {

enum class FileOpenResult { Opened, NotFound, Program, Failed };

FileOpenResult OpenWithDesktopHandler(const QString& path);

}  // namespace platform::services
