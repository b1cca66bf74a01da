/*
 * Answers the report designer's questions from a live index view, asking the view again on each
 * call. Names, texts and the path come from the view's book file and are empty while it has none;
 * rows and selection come from its index list.
 */
#include "reports/ui/ViewReportBook.h"

#include "books/BookFile.h"
#include "books/ui/CorvellaView.h"

namespace reports::ui {

CViewReportBook::CViewReportBook(CCorvellaView& view)
    : m_view(view), m_records(view.Store(), view.Rows()) {}

std::string CViewReportBook::FieldName(int field) const {
  return m_view.BookFile() != nullptr ? m_view.BookFile()->Fields().GetFieldName(field)
                                      : std::string();
}

std::string CViewReportBook::FieldText(books::RecordId id, int field) const {
  // Id 0 is what RecordAtRow gives for a missing row, so its result can be passed straight in.
  if (m_view.BookFile() == nullptr || id == 0) return {};
  return std::string(m_view.BookFile()->Store().FieldText(id, field));
}

int CViewReportBook::FirstSelectedRow() const {
  const books::IndexRows& rows = m_view.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows.IsSelected(i)) return static_cast<int>(i);
  }
  return -1;
}

books::RecordId CViewReportBook::RecordAtRow(int row) const {
  const books::IndexRows& rows = m_view.Rows();
  // The -1 of FirstSelectedRow ends here as id 0.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return 0;
  return rows.Id(static_cast<std::size_t>(row));
}

QFont CViewReportBook::ListFont() const {
  return m_view.ListQFont();
}

std::string CViewReportBook::Path() const {
  return m_view.BookFile() != nullptr ? m_view.BookFile()->Path() : std::string();
}

}  // namespace reports::ui
