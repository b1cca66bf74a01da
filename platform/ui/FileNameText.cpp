/*
 * Converts between Qt paths and stored text by passing through the file system's 8-bit name,
 * leaving the code-page rule to platform/FileNames.h.
 */
#include "platform/ui/FileNameText.h"

#include <QFile>

#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace platform::ui {

QString PathOfStoredText(std::string_view stored) {
  return QFile::decodeName(QByteArray::fromStdString(platform::FileNameOfStoredText(stored)));
}

std::optional<std::string> StoredTextOfPath(const QString& path) {
  return platform::StoredTextOfFileName(QFile::encodeName(path).toStdString());
}

std::optional<std::string> StoredTextOfChosenPath(QWidget* owner, const QString& path) {
  std::optional<std::string> stored = StoredTextOfPath(path);
  if (!stored) {
    std::string text(platform::kFileNameNotStorable);
    // Box texts are code-page text too: what it lacks shows as '?'.
    text.replace(text.find("%s"), 2, ToAnsi(path));
    platform::ShowMessageBox(HandleOf(owner), text, platform::kApplicationTitle,
                             platform::MessageIcon::Warning, platform::MessageButtons::Ok);
  }
  // Still empty after the box, so the caller has to check it before storing. The text with '?' was
  // for display only and is never returned as a path.
  return stored;
}

}  // namespace platform::ui
