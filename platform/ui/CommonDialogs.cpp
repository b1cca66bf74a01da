/*
 * Shows the file and font dialogs and turns filter text into Qt's name filters. GetOpenFileName
 * and GetSaveFileName each copy the request, set its save flag and pass it to RunFileDialog, so
 * the flag a caller set does not matter. An installed responder answers there before any dialog is
 * built; it is one function shared by the whole process.
 */
#include "platform/ui/CommonDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QFontDialog>
#include <QRegularExpression>
#include <utility>

#include "platform/ui/WidgetText.h"

namespace platform::ui {

namespace {

FileDialogResponder& Responder() {
  static FileDialogResponder responder;
  return responder;
}

// Splits at semicolons and white space and drops empty pieces: "*.ZQ; *.TXT" gives "*.ZQ" and
// "*.TXT".
QStringList PatternsOf(const QString& patterns) {
  return patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
}

// Qt gives the default suffix to every name without a dot, so a Linux file
// named without one could never be opened. Here a name that exists as it
// stands is taken so; only one that does not gets the suffix.
class OpenFileDialog : public QFileDialog {
 public:
  OpenFileDialog(QWidget* owner, const QString& title, const QString& directory, QString suffix)
      : QFileDialog(owner, title, directory), suffix_(std::move(suffix)) {}

  void accept() override {
    // The name field is found by the object name Qt's own dialog gives it. If it is not found, the
    // typed name is accepted without a suffix.
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit != nullptr && !suffix_.isEmpty()) {
      const QString typed = edit->text();
      const QFileInfo asTyped(directory(), typed);
      // With the suffix "zq", "home" becomes "home.zq" unless "home" exists in the dialog's
      // directory; "home.txt" has a dot and stays. The field must change before the base accept,
      // which reads the name from it.
      if (!typed.isEmpty() && !asTyped.exists() && !asTyped.fileName().contains(QLatin1Char('.')))
        edit->setText(typed + QLatin1Char('.') + suffix_);
    }
    QFileDialog::accept();
  }

 private:
  QString suffix_;
};

QString RunFileDialog(QWidget* owner, const FileDialogRequest& request) {
  if (Responder()) return Responder()(request);
  // The subclass gets a suffix only for opening. When saving it stays empty and Qt's default
  // suffix, set below, does the work.
  OpenFileDialog dialog(owner, request.title, request.directory,
                        request.save ? QString() : request.defaultSuffix);
  // Qt's own dialog: its filtering honours the case rule below, which a
  // desktop's native dialog might not.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setNameFilters(request.nameFilters);
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.suggestedName.isEmpty()) dialog.selectFile(request.suggestedName);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile makes the dialog itself turn down a name that is not there.
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.suggestedName.isEmpty()) dialog.selectFile(request.suggestedName);
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace

QStringList NameFiltersFromFilterText(std::string_view filter) {
  const QStringList parts = FromAnsi(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Takes name and pattern in pairs. "A|*.a|" splits into three parts, and the empty last one has
  // no partner, so the loop stops before it.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString name = parts[i].trimmed();
    const QString patterns = PatternsOf(parts[i + 1]).join(QLatin1Char(' '));
    // A wholly empty pair ends the list, and whatever follows it is ignored.
    if (name.isEmpty() && patterns.isEmpty()) break;
    // Compares the text in the last parentheses with the patterns, both split and joined alike so
    // that spacing and separators do not count. "Text (*.txt)" with "*.TXT" is kept as it is;
    // plain "Text" becomes "Text (*.TXT)".
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    const bool showsPatterns = open >= 0 && name.endsWith(QLatin1Char(')')) &&
                               PatternsOf(name.mid(open + 1, name.size() - open - 2))
                                       .join(QLatin1Char(' '))
                                       .compare(patterns, Qt::CaseInsensitive) == 0;
    filters.append(showsPatterns ? name
                                 : name + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters;
}

QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request) {
  FileDialogRequest open = request;
  open.save = false;
  return RunFileDialog(owner, open);
}

QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request) {
  FileDialogRequest save = request;
  save.save = true;
  return RunFileDialog(owner, save);
}

void SetFileDialogResponderForTesting(FileDialogResponder responder) {
  Responder() = std::move(responder);
}

bool ChooseFont(QWidget* owner, QFont& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, owner);
  if (ok) font = chosen;
  return ok;
}

}  // namespace platform::ui
