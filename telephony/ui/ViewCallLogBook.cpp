/*
 * Passes the call log's requests on to a book's index view and book file. It keeps nothing but a
 * reference, so the view must outlive it, and must have a BookFile when Fields or Workers is
 * called.
 */
#include "telephony/ui/ViewCallLogBook.h"

#include "books/BookFile.h"
#include "books/ui/CorvellaView.h"

namespace telephony::ui {

books::RecordStore& CViewCallLogBook::Store() {
  return m_view.Store();
}

const books::BookFields& CViewCallLogBook::Fields() const {
  return m_view.BookFile()->Fields();
}

void CViewCallLogBook::ReplaceRow(books::RecordId oldId, books::RecordId newId,
                                  const std::string& text) {
  m_view.ReplaceIndexRow(oldId, newId, text);
}

void CViewCallLogBook::SetModified() {
  m_view.SetBookModified();
}

books::BookWorkers& CViewCallLogBook::Workers() {
  return m_view.BookFile()->Workers();
}

void CViewCallLogBook::SetStatusText(unsigned stringId, std::uint32_t number) {
  m_view.SetStatusText(stringId, number);
}

std::vector<CallLogBook::Row> CViewCallLogBook::IndexRows(bool selectedOnly) const {
  m_view.SettleRows();
  const books::IndexRows& rows = m_view.Rows();
  std::vector<Row> found;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // i is the place in the whole index even when filtering: with rows 1 and 3 of four selected,
    // the result holds positions 1 and 3, not 0 and 1.
    if (!selectedOnly || rows.IsSelected(i)) found.push_back({i, rows.Id(i)});
  }
  return found;
}

void CViewCallLogBook::RebuildRows(const std::vector<books::RecordId>& oldIds,
                                   const std::vector<books::IndexRow>& rows) {
  // The view takes the two lists the other way round: new rows first, old ids second.
  m_view.ReplaceRowIdsSelected(rows, oldIds);
}

}  // namespace telephony::ui
