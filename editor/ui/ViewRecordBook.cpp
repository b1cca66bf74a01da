/*
 * Carries out the record window's operations on a book through its index view. Row changes work by
 * way of the view's selection, so inserting or removing a row also changes what the user has
 * selected.
 */
#include "editor/ui/ViewRecordBook.h"

#include "books/BookFile.h"
#include "books/ui/CorvellaContainer.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexModel.h"
#include "platform/ui/FileNameText.h"

namespace editor::ui {

books::RecordStore& CViewRecordBook::Store() {
  return m_view.Store();
}

const books::BookFields& CViewRecordBook::Fields() const {
  return m_view.BookFile()->Fields();
}

bool CViewRecordBook::ShowLinkedFile(const std::string& path) {
  auto* document = dynamic_cast<CCorvellaDoc*>(m_view.GetDocument());
  if (document == nullptr) return false;
  auto* item = new CCorvellaContainer(document);
  // The item is deleted here if either step fails; the second is tried only after the first
  // succeeds.
  if (!item->CreateLinkFromFile(platform::ui::PathOfStoredText(path)) ||
      document->OpenLinkView(item) == nullptr) {
    delete item;
    return false;
  }
  return true;
}

void CViewRecordBook::InsertRow(const books::IndexRow& row) {
  m_view.InsertRows({row});
  // The row is looked up by id because its place is known only after insertion.
  m_view.SelectRow(static_cast<int>(m_view.Rows().FindById(row.id)));
}

void CViewRecordBook::ReplaceRow(books::RecordId oldId, const books::IndexRow& row) {
  // The new row takes its place by the index's order, like every inserted row.
  RemoveRow(oldId);
  InsertRow(row);
}

void CViewRecordBook::RemoveRow(books::RecordId id) {
  const std::ptrdiff_t at = m_view.Rows().FindById(id);
  // A record without a row is ignored, so ReplaceRow then simply inserts.
  if (at < 0) return;
  // The model removes selected rows, so this one must be selected first.
  m_view.SelectRow(static_cast<int>(at));
  m_view.Model()->RemoveSelectedRows();
}

books::RecordId CViewRecordBook::FirstSelectedRecord() const {
  const std::ptrdiff_t first = m_view.Rows().FirstSelected();
  // 0 means that no row is selected.
  return first < 0 ? 0 : m_view.Rows().Id(static_cast<std::size_t>(first));
}

void CViewRecordBook::SetModified() {
  m_view.SetBookModified();
}

void CViewRecordBook::SetRecordWindowFlag(bool on) {
  m_view.SetRecordWindowFlag(on);
}

bool CViewRecordBook::RecordWindowFlag() const {
  return m_view.RecordWindowFlag();
}

}  // namespace editor::ui
