/*
 * Joins the main frame's tool-window calls and the record sheet's requests to its host. Calls from
 * the main frame are passed on to the sheet inside the frame window, while the host side finds
 * books through the open documents and their views. Both sides reach a book through BookOf, which
 * keeps one adapter per view until that view is destroyed.
 */
#include "editor/ui/BookRecordWindow.h"

#include <list>

#include "books/ui/BookFrameOperations.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordSheet.h"
#include "editor/ui/ViewRecordBook.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WindowHandles.h"

namespace editor::ui {

// The frame receives *this while this object is still being built; m_books is declared before
// m_frame, so the map already exists by then.
CBookRecordWindow::CBookRecordWindow(QWidget* owner, postal::CPostalDatabase* database)
    : m_database(database), m_frame(new CRecordFrame(*this, owner)) {
  // Owned by its window: both go together.
  setParent(m_frame);
}

// Defined here because destroying the map's unique_ptrs needs the complete CViewRecordBook, which
// the header only forward-declares.
CBookRecordWindow::~CBookRecordWindow() = default;

// Null for a missing view or one without a book file. Otherwise the same pointer comes back for as
// long as the view lives.
CViewRecordBook* CBookRecordWindow::BookOf(CCorvellaView* view) {
  if (view == nullptr || view->BookFile() == nullptr) return nullptr;
  auto found = m_books.find(view);
  if (found != m_books.end()) return found->second.get();
  auto book = std::make_unique<CViewRecordBook>(*view);
  CViewRecordBook* made = book.get();
  m_books.emplace(view, std::move(book));
  // The sheet must forget the book before the erase frees it. By the time destroyed is emitted the
  // view is mostly torn down, so it serves here only as a map key.
  connect(view, &QObject::destroyed, this, [this, view, made] {
    m_frame->Sheet()->ForgetBook(made);
    m_books.erase(view);
  });
  return made;
}

QWidget* CBookRecordWindow::Window() {
  return m_frame;
}

void CBookRecordWindow::RefreshFields() {
  m_frame->Sheet()->RefreshFields();
}

void CBookRecordWindow::LoadRecord(books::RecordId recordId) {
  m_frame->Sheet()->LoadRecord(recordId);
}

void CBookRecordWindow::FollowRecord(books::RecordId recordId) {
  m_frame->Sheet()->FollowRecord(recordId);
}

void CBookRecordWindow::LoadViewRecord(platform::WindowHandle view, books::RecordId recordId) {
  // A handle whose widget is not a book view casts to null, and the sheet is then given a null
  // book.
  auto* bookView = qobject_cast<CCorvellaView*>(platform::ui::WidgetOf(view));
  m_frame->Sheet()->LoadViewRecord(BookOf(bookView), recordId);
}

bool CBookRecordWindow::TagRecordView() const {
  return m_frame->Sheet()->TagRecordView();
}

bool CBookRecordWindow::NotesEditorOpen() const {
  return m_frame->Sheet()->NotesEditorOpen();
}

void CBookRecordWindow::PrepareHide() {
  m_frame->Sheet()->EnableRecordButtons(false, true);
}

void CBookRecordWindow::FocusFirstField() {
  m_frame->Sheet()->Tabs()->FocusFirstField();
}

RecordBook* CBookRecordWindow::ActiveBook() {
  CCorvellaDoc* document = GetActiveBook();
  return document != nullptr ? BookOf(document->GetBookView()) : nullptr;
}

std::vector<RecordBook*> CBookRecordWindow::OpenBooks() {
  std::list<CCorvellaDoc*> documents;
  GetOpenBooks(documents);
  std::vector<RecordBook*> books;
  for (CCorvellaDoc* document : documents) {
    // Documents without a usable view or book file are skipped, so the list holds no null entries.
    if (RecordBook* book = BookOf(document->GetBookView())) books.push_back(book);
  }
  return books;
}

void CBookRecordWindow::HideRecordWindow() {
  m_frame->HideIfTransient();
}

void CBookRecordWindow::HidePopups() {
  // With frame operations present the frame does the hiding; without them, just this window is
  // asked to hide.
  if (auto* frame = books::ui::GetBookFrameOperations()) {
    frame->HidePopups();
  } else {
    HideRecordWindow();
  }
}

void CBookRecordWindow::UpdateRecordCount() {
  if (auto* frame = books::ui::GetBookFrameOperations()) frame->UpdateRecordCount();
}

bool CBookRecordWindow::ShowConfigPage(int page) {
  auto* frame = books::ui::GetBookFrameOperations();
  return frame != nullptr && frame->ShowConfigPage(page);
}

RecordToolWindow* MakeBookRecordWindow(QWidget* owner, postal::CPostalDatabase* database) {
  // The new object is a child of its own frame window and is deleted along with it, so the caller
  // does not own it separately.
  return new CBookRecordWindow(owner, database);
}

}  // namespace editor::ui
