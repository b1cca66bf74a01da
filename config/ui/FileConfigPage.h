#pragma once
// The import/export sheet's first page: builds the field order (text columns
// with their book fields and delimiters) and keeps it in ".Format" files.

#include <QWidget>
#include <array>
#include <string>

#include "books/FieldFormat.h"
#include "books/StoredRecord.h"
#include "config/FieldOrderEntry.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace config::ui {

class CFileConfigPage : public QWidget {
  Q_OBJECT

 public:
  // fields: the active book's field names; null lists only "Discard".
  explicit CFileConfigPage(const books::BookFields* fields, QWidget* parent = nullptr);

  const FieldOrder& Order() const { return order_; }
  int EntryCount() const { return FieldOrderLength(order_); }
  const std::string& FileName() const { return fileName_; }

  // Button 1401: a field-order file chosen in a file dialog is read.
  void OnOpen();
  void OnAdd();
  void OnDelete();
  void OnSave();
  void SetDelimiter(Delimiter id);

  // The controls, for the sheet and for tests.
  QListWidget* FieldList() const { return fieldList_; }
  QListWidget* EntryList() const { return entryList_; }
  QPushButton* AddButton() const { return addButton_; }
  QPushButton* DeleteButton() const { return deleteButton_; }
  QRadioButton* DelimiterButton(Delimiter id) const;
  QLineEdit* FileNameEdit() const { return fileNameEdit_; }

 private:
  void OnFieldSelect();
  void OnEntrySelect();
  // The name an entry shows: its field's name in list 1001, or "Discard".
  QString EntryName(const FieldOrderEntry& entry) const;
  void FillEntryList();
  void EnableOrder(bool on);
  void CheckDelimiter(std::int32_t id);
  int SelectedEntry() const;
  int DiscardRow() const;

  FieldOrder order_{};
  std::string fileName_;
  QListWidget* fieldList_;
  QListWidget* entryList_;
  QPushButton* addButton_;
  QPushButton* deleteButton_;
  std::array<QRadioButton*, 6> delimiterButtons_{};
  QLineEdit* fileNameEdit_;
};

}  // namespace config::ui
