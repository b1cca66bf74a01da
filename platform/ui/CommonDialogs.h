#pragma once
// The common dialogs: open and save file names, font. File filters come in
// the "Name|patterns|Name|patterns|" form; patterns match without regard to
// case, so "*.ZQ" also finds "home.zq".

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

class QWidget;

namespace platform::ui {

// "ZQ (*.ZQ)|*.ZQ|All (*.*)|*.*|" -> {"ZQ (*.ZQ)", "All (*.*)"}; a name that
// does not end with its patterns in parentheses gets them appended.
QStringList NameFiltersFromFilterText(std::string_view filter);
struct FileDialogRequest {
  bool save = false;
  QString title;
  QStringList nameFilters;
  QString directory;          // where the dialog starts
  QString suggestedName;      // save: the name offered
  // Appended to a name typed without one; in an open dialog only when no
  // file has the name as typed (Linux names often have no suffix).
  QString defaultSuffix;
  bool fileMustExist = true;  // open: false takes a name not there yet
};

// The chosen path, or empty when cancelled.
QString GetOpenFileName(QWidget* owner, const FileDialogRequest& request);
QString GetSaveFileName(QWidget* owner, const FileDialogRequest& request);

// Tests answer file dialogs without showing them; an empty function shows
// real dialogs again.
using FileDialogResponder = std::function<QString(const FileDialogRequest&)>;
void SetFileDialogResponderForTesting(FileDialogResponder responder);

// The font dialog; false when cancelled (font unchanged).
bool ChooseFont(QWidget* owner, QFont& font);

}  // namespace platform::ui
