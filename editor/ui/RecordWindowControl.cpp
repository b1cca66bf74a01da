/*
 * Creates the record window on demand and decides when index events may change what it shows. The
 * methods that show a record call CreateRecordWindow first, while those that only react to events
 * do nothing until a window exists. Loading itself is left to the sheet: LoadRecord for the active
 * book, LoadViewRecord for a book named by the caller.
 */
#include "editor/ui/RecordWindowControl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordSheet.h"
#include "editor/ui/RecordWindowHost.h"

namespace editor::ui {

CRecordWindowControl::CRecordWindowControl(RecordWindowHost& host, QWidget* mainWindow)
    : QObject(mainWindow), m_host(host), m_mainWindow(mainWindow) {}

void CRecordWindowControl::StartCreationTimer() {
  // With this object as context, the timer does not fire once the control has been destroyed.
  QTimer::singleShot(kCreationDelayMs, this, [this] { CreateRecordWindow(); });
}

CRecordFrame* CRecordWindowControl::CreateRecordWindow() {
  // Makes repeated calls harmless, so the timer may fire after a first use. The QPointer turns
  // null if the window is destroyed, and the next call then builds another.
  if (m_window) return m_window;
  m_window = new CRecordFrame(m_host, m_mainWindow);
  if (m_mainWindow != nullptr) {
    QRect placed = m_window->frameGeometry();
    placed.moveCenter(m_mainWindow->frameGeometry().center());
    m_window->move(placed.topLeft());
  }
  m_window->Sheet()->RefreshFields();
  return m_window;
}

CRecordSheet* CRecordWindowControl::Sheet() const {
  return m_window ? m_window->Sheet() : nullptr;
}

bool CRecordWindowControl::TagRecordView() const {
  return m_window && m_window->Sheet()->TagRecordView();
}

void CRecordWindowControl::ShowWindow() {
  if (m_window->isHidden()) m_window->show();
}

void CRecordWindowControl::ShowRecord(books::RecordId id) {
  CreateRecordWindow();
  ShowWindow();
  m_window->Sheet()->LoadRecord(id);
}

void CRecordWindowControl::ShowRecordData(RecordBook* viewBook, books::RecordId id) {
  CreateRecordWindow();
  ShowWindow();
  if (viewBook != nullptr) m_window->Sheet()->LoadViewRecord(viewBook, id);
}

void CRecordWindowControl::ViewRecordAt(books::RecordId id, int x, int y) {
  CreateRecordWindow();
  if (m_window->Sheet()->TagRecordView()) {
    const QScreen* screen = m_mainWindow != nullptr && m_mainWindow->screen() != nullptr
                                ? m_mainWindow->screen()
                                : QGuiApplication::primaryScreen();
    const QRect desktop = screen != nullptr ? screen->geometry() : QRect();
    const QSize size = m_window->frameGeometry().size();
    // Prefers 10 pixels right of and below the point, and flips to the other side when that would
    // pass the edge. On a desktop 1920 wide, a window 400 wide asked for at x = 1600 would end at
    // 2010, so it goes to 1600 - 400 - 10 = 1190. The + 1 is needed because QRect::right() is left
    // + width - 1.
    QPoint at(x + 10, y + 10);
    if (!desktop.isEmpty()) {
      if (at.x() + size.width() > desktop.right() + 1) {
        at.setX(std::max(1, x - size.width() - 10));
        at.setY(std::max(1, at.y()));
      }
      if (at.y() + size.height() > desktop.bottom() + 1) {
        at.setY(std::max(1, y - size.height() - 10));
        at.setX(std::max(1, at.x()));
      }
    }
    m_window->move(at);
  }
  // Shown after the move, so a hidden window appears in its new place at once.
  ShowWindow();
  if (m_host.ActiveBook() != nullptr) m_window->Sheet()->LoadRecord(id);
}

void CRecordWindowControl::HideRecordWindow() {
  if (m_window) m_window->HideIfTransient();
}

void CRecordWindowControl::IndexSelectionChanged(RecordBook* book, books::RecordId id) {
  if (!m_window || m_window->isHidden() || book == nullptr) return;
  CRecordSheet* sheet = m_window->Sheet();
  // An unpinned window does not follow the selection, and neither does a pinned one for a book
  // whose record window flag is off.
  if (sheet->TagRecordView() || !book->RecordWindowFlag()) return;
  // Selecting the row already shown must not reload it, as that would discard unsaved typing.
  if (sheet->CurrentBook() == book && sheet->CurrentRecordId() == id) return;
  sheet->LoadViewRecord(book, id);
}

void CRecordWindowControl::BookClosing(RecordBook* book) {
  if (m_window) m_window->Sheet()->ForgetBook(book);
}

}  // namespace editor::ui
