#pragma once
// The Import and Export pages are twins: a file name kept in a settings key,
// a Browse button and a preview of the file's first 10,240 bytes. They differ
// in their key, the OK button's caption and the kind of file dialog.

#include <QWidget>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace config::ui {

class CFileNamePage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPreviewBytes = 10240;

  const std::string& FileName() const { return fileName_; }
  // The caption of the sheet's OK button while this page shows.
  const QString& OkCaption() const { return okCaption_; }

  void OnBrowse();
  // Shows the file's beginning; a file that cannot be read leaves the preview.
  void LoadPreview();
  // Whether the code page holds the typed name; if not the user is told and
  // the field keeps it, to be corrected.
  bool FileNameStorable();

  QLineEdit* FileNameEdit() const { return fileNameEdit_; }
  QPushButton* BrowseButton() const { return browseButton_; }
  QPlainTextEdit* Preview() const { return preview_; }

 protected:
  CFileNamePage(unsigned settingsKey, QString okCaption, bool chooseNewFile, QWidget* parent);

 private:
  void OnNameChange(const QString& text);

  unsigned settingsKey_;
  QString okCaption_;
  bool chooseNewFile_;
  std::string fileName_;
  QLineEdit* fileNameEdit_;
  QPushButton* browseButton_;
  QPlainTextEdit* preview_;
};

}  // namespace config::ui
