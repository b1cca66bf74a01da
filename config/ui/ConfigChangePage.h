#pragma once
// Tab 1 of the configuration sheet: replaces a text by another in chosen
// fields of many records, in every record of a book, its index rows or its
// selected rows, with an optional confirmation for each record.

#include <QWidget>

#include "config/ChangeRun.h"
#include "config/ui/ConfigBooks.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace config::ui {

class CConfigChangePage : public QWidget {
  Q_OBJECT
 public:
  CConfigChangePage(ConfigBooks& books, QWidget* parent = nullptr);

  QLineEdit* FindEdit() const { return m_find; }
  QLineEdit* ReplacementEdit() const { return m_replacement; }
  QListWidget* FieldList() const { return m_fields; }
  QPushButton* ChangeButton() const { return m_change; }
  QCheckBox* AllFilesBox() const { return m_allFiles; }
  QCheckBox* ConfirmBox() const { return m_confirm; }
  QRadioButton* AllRecordsButton() const { return m_allRecords; }
  QRadioButton* IndexedButton() const { return m_indexed; }
  QRadioButton* SelectedButton() const { return m_selected; }

  // The Change button.
  void OnOK();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ConfigBooks& m_books;
  QLineEdit* m_find;
  QLineEdit* m_replacement;
  QListWidget* m_fields;
  QPushButton* m_change;
  QCheckBox* m_allFiles;
  QCheckBox* m_confirm;
  QRadioButton* m_allRecords;
  QRadioButton* m_indexed;
  QRadioButton* m_selected;
};

}  // namespace config::ui
