#pragma once
// The Links page: the files linked to the record shown. Insert adds a file
// chosen in a file dialog, shows it in a linked-files window of the book and
// stores the record at once; Edit shows the chosen file in such a window;
// Delete removes the chosen link from the stored record at once. Each row's
// data is its link's position in the stored record, and the rows are written
// back in that order.

#include <QWidget>

#include "books/StoredRecord.h"

class QPushButton;
class QTreeWidget;

namespace editor::ui {

class CRecordSheet;

class CRecordLinksPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInsertCommand = 32817;
  static constexpr int kEditCommand = 32798;
  static constexpr int kDeleteCommand = 32799;

  explicit CRecordLinksPage(CRecordSheet& sheet, QWidget* parent = nullptr);

  QString Caption() const { return QStringLiteral(" Links"); }

  // Shows the buffer's links, the last one at the top.
  void FillList(const books::RecordBuffer& buffer);
  // Writes the rows back into the buffer's links in their stored order.
  void ReadList(books::RecordBuffer* buffer) const;
  // Shows the links of the sheet's current record as stored now.
  void ShowStoredLinks();

  void OnLinkInsert();
  void OnLinkEdit();
  void OnLinkDelete();

  QTreeWidget* List() const { return m_list; }

 private:
  void OnContextMenu(const QPoint& position);

  CRecordSheet& m_sheet;
  QTreeWidget* m_list;
};

}  // namespace editor::ui
