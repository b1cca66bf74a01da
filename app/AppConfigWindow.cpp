#include "app/AppConfigWindow.h"

#include "app/CorvellaFrame.h"
#include "config/ui/ConfigFrame.h"
#include "config/ui/ConfigSheet.h"

CAppConfigWindow::CAppConfigWindow(CCorvellaFrame& frame, postal::CPostalDatabase& database)
    : m_books(frame, database), m_frame(new config::ui::CConfigFrame(m_books, &frame)) {
  m_books.SetBoxOwner(m_frame);
  // Owned by its window, and gone after the sheet's pages that use the books.
  setParent(m_frame);
}

QWidget* CAppConfigWindow::Window() {
  return m_frame;
}

void CAppConfigWindow::ShowPage(int page) {
  m_frame->ShowPage(page);
}

void CAppConfigWindow::FocusFirstField() {
  m_frame->Sheet()->FocusFirstField();
}
