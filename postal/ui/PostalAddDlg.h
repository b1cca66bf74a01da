#pragma once
// The addresses that a verification run found complete but missing from the
// postal database, one row per record; Add puts the selected ones into the
// database. Modeless; its rows read the records of the book the run checked.

#include <QDialog>
#include <vector>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "config/RunWindow.h"
#include "config/VerifyRun.h"
#include "postal/PostalDatabase.h"

class QPushButton;
class QTreeWidget;

namespace postal::ui {

class CPostalAddDlg : public QDialog {
  Q_OBJECT
 public:
  CPostalAddDlg(CPostalDatabase& database, QWidget* owner);

  // The book whose records the rows stand for; `alive` says whether it is
  // still open (its view clears the link's window when it goes).
  void SetBook(books::RecordStore* store, const books::BookFields& fields,
               config::RunLinkPtr alive);
  void Clear();
  // Each row at the top of the list, selected.
  void InsertRows(std::vector<config::AddressRow> rows);

  QTreeWidget* List() const { return m_list; }
  std::vector<books::RecordId> RowIds() const;
  void OnAdd();
  void OnExclude();
  void SortByColumn(int column);

 private:
  CPostalDatabase& m_database;
  books::RecordStore* m_store = nullptr;
  books::BookFields m_fields;
  config::RunLinkPtr m_alive;
  QTreeWidget* m_list;
};

}  // namespace postal::ui
