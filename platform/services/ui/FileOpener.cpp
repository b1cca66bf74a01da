/*
 * Sorts a path before any process starts: first whether it is a file at all, then whether it could
 * run as a program, and only what passes both tests reaches StartProgram as a URL. The result
 * tells the caller which step ended the attempt.
 */
#include "platform/services/ui/FileOpener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include "platform/services/ui/ProgramStarter.h"

namespace platform::services {
namespace {

bool RunsAsProgram(const QFileInfo& file) {
  if (file.isExecutable()) return true;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
  for (const char* program :
       {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
        "application/x-desktop", "application/x-ms-dos-executable",
        "application/vnd.microsoft.portable-executable", "application/x-msdownload"}) {
    // inherits also matches derived types, so a script whose type descends from
    // application/x-shellscript is caught even without its execute bit.
    if (type.inherits(QString::fromLatin1(program))) return true;
  }
  return false;
}

}  // namespace

FileOpenResult OpenWithDesktopHandler(const QString& path) {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.isFile()) return FileOpenResult::NotFound;
  if (RunsAsProgram(file)) return FileOpenResult::Program;
  // A "file:" URL can never be taken for an option of the handler.
  const QString url = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
  return StartProgram({QStringLiteral("xdg-open"), url}) ? FileOpenResult::Opened
                                                         : FileOpenResult::Failed;
}

}  // namespace platform::services
