/*
 * Turns the application's open documents into one book object per view for the configuration code.
 * ActiveBook and OpenBooks both go through BookOf, which makes the object at the first request,
 * returns the same one afterwards and ties its removal to the end of the view.
 */
#include "app/AppConfigBooks.h"

#include <list>

#include "app/CorvellaFrame.h"
#include "app/ViewConfigBook.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "platform/ui/WindowHandles.h"

CAppConfigBooks::CAppConfigBooks(CCorvellaFrame& frame, postal::CPostalDatabase& database)
    : m_frame(frame), m_database(database) {}

CAppConfigBooks::~CAppConfigBooks() = default;

CViewConfigBook* CAppConfigBooks::BookOf(CCorvellaView* view) {
  // A view without a book file, or whose opening failed, gets no entry in the map, and OpenBooks
  // leaves it out.
  if (view == nullptr || view->BookFile() == nullptr || view->OpenFailed()) return nullptr;
  auto found = m_books.find(view);
  if (found != m_books.end()) return found->second.get();
  // The owner is looked up at each call, so one set later is used and a destroyed one gives way to
  // the main window.
  auto book = std::make_unique<CViewConfigBook>(*view, [this] {
    return m_boxOwner ? platform::ui::HandleOf(m_boxOwner.data()) : platform::ui::kMainWindowHandle;
  });
  CViewConfigBook* made = book.get();
  // The handler below uses the pointer purely as a key, because the view's derived parts are gone
  // when destroyed is emitted.
  m_books.emplace(view, std::move(book));
  // Dropping the book clears its run link: a run's queued commands then
  // reach nothing.
  connect(view, &QObject::destroyed, this, [this, view] { m_books.erase(view); });
  return made;
}

config::ui::ConfigBookView* CAppConfigBooks::ActiveBook() {
  CCorvellaDoc* document = GetActiveBook();
  return document != nullptr ? BookOf(document->GetBookView()) : nullptr;
}

std::vector<config::ui::ConfigBookView*> CAppConfigBooks::OpenBooks() {
  std::list<CCorvellaDoc*> documents;
  GetOpenBooks(documents);
  std::vector<config::ui::ConfigBookView*> books;
  for (CCorvellaDoc* document : documents) {
    if (CViewConfigBook* book = BookOf(document->GetBookView())) books.push_back(book);
  }
  return books;
}

void CAppConfigBooks::CreateRecordWindow() {
  m_frame.CreateRecordWindow();
}
