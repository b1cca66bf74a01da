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

}  // namespace telephony::ui
