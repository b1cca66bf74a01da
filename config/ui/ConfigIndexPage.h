#pragma once
// Tab 3 of the configuration sheet: which fields are columns of the active
// book's index, in which order. Columns are added at the end and removed
// from anywhere; the index view follows at once.

#include <QWidget>

#include "config/ui/ConfigBooks.h"

class QListWidget;
class QPushButton;

namespace config::ui {

class CConfigIndexPage : public QWidget {
  Q_OBJECT
 public:
  CConfigIndexPage(ConfigBooks& books, QWidget* parent = nullptr);

  QListWidget* IndexedList() const { return m_indexed; }
  QListWidget* FileList() const { return m_file; }
  QPushButton* AddButton() const { return m_add; }
  QPushButton* RemoveButton() const { return m_remove; }

  void Refill();
  void OnAdd();
  void OnRemove();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnIndexedSelect();
  void OnFileSelect();

  ConfigBooks& m_books;
  QListWidget* m_indexed;
  QListWidget* m_file;
  QPushButton* m_add;
  QPushButton* m_remove;
};

}  // namespace config::ui
