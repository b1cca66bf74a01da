#pragma once
// Tab 2 of the configuration sheet: names the active book's fields and gives
// each a format of the format table. Every change goes straight into the
// book's header and marks the book modified.

#include <QWidget>

#include "config/ui/ConfigBooks.h"

class QLineEdit;
class QListWidget;

namespace config::ui {

class CConfigFieldsPage : public QWidget {
  Q_OBJECT
 public:
  CConfigFieldsPage(ConfigBooks& books, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return m_name; }
  QListWidget* FieldList() const { return m_fields; }
  QListWidget* FormatList() const { return m_formats; }

  // The field list from the active book, field 0 current.
  void Refill();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnFieldSelect();
  void OnNameEdited(const QString& text);
  void OnFormatSelect();
  void ShowField(int row);

  ConfigBooks& m_books;
  QLineEdit* m_name;
  QListWidget* m_fields;
  QListWidget* m_formats;
};

}  // namespace config::ui
