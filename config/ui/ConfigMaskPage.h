#pragma once
// Tab 0 of the configuration sheet: searches books into or out of their
// index. The page keeps its text, options and the fields of the last search
// for the whole run.

#include <QWidget>

#include "config/SearchRun.h"
#include "config/ui/ConfigBooks.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace config::ui {

class CConfigMaskPage : public QWidget {
  Q_OBJECT
 public:
  CConfigMaskPage(ConfigBooks& books, QWidget* parent = nullptr);

  QLineEdit* SearchEdit() const { return m_edit; }
  QListWidget* FieldList() const { return m_fields; }
  QPushButton* SearchButton() const { return m_search; }
  QCheckBox* MatchBlankBox() const { return m_matchBlank; }
  QCheckBox* CaseBox() const { return m_case; }
  QCheckBox* AllFilesBox() const { return m_allFiles; }
  QRadioButton* IncludeButton() const { return m_include; }
  QRadioButton* ExcludeButton() const { return m_exclude; }
  QRadioButton* ClearButton() const { return m_clear; }
  QRadioButton* AddButton() const { return m_add; }
  const FieldTable& LastSearchFields() const { return m_fieldTable; }

  // Selects the fields of the last search (1, 3 and 5 before any).
  void SelectLastFields();
  void OnSearch();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ResetOptions();

  ConfigBooks& m_books;
  QLineEdit* m_edit;
  QListWidget* m_fields;
  QPushButton* m_search;
  QCheckBox* m_allFiles;
  QCheckBox* m_case;
  QCheckBox* m_matchBlank;
  QRadioButton* m_include;
  QRadioButton* m_exclude;
  QRadioButton* m_clear;
  QRadioButton* m_add;
  FieldTable m_fieldTable = EmptyFieldTable();
};

}  // namespace config::ui
