#pragma once
// The modal "Import / Export" sheet: a field-order page and the Import and
// Export pages. OK, named after the page shown, runs the text engine over
// the active book; the sheet stays open for more files until Cancel.

#include <QDialog>

#include "config/TextEngine.h"
#include "config/ui/FileSheetBook.h"

class QPushButton;
class QTabWidget;

namespace config::ui {

class CFileConfigPage;
class CFileImportPage;
class CFileExportPage;

class CFileSheet : public QDialog {
  Q_OBJECT

 public:
  CFileSheet(FileSheetBook book, QWidget* parent = nullptr);

  void OnOK();

  CFileConfigPage* ConfigPage() const { return configPage_; }
  CFileImportPage* ImportPage() const { return importPage_; }
  CFileExportPage* ExportPage() const { return exportPage_; }
  QTabWidget* Tabs() const { return tabs_; }
  QPushButton* OkButton() const { return okButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnPageShown(int index);
  void RunImport();
  void RunExport();

  FileSheetBook book_;
  TextEngine engine_;
  QTabWidget* tabs_;
  CFileConfigPage* configPage_;
  CFileImportPage* importPage_;
  CFileExportPage* exportPage_;
  QPushButton* okButton_;
  bool opened_ = false;
};

}  // namespace config::ui
