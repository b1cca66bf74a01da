/*
 * Fills a table of functions with which the application makes, recognises and queries book
 * documents. PhoneBookParts binds it to the real document class and its views; its queries cast
 * the generic document first and give an empty answer for any other class. PlaceholderBookParts
 * leaves activeBook unset, and CCorvellaApp::ActiveBook then asks the frame for its active
 * document.
 */
#include "app/BookTemplateParts.h"

#include <shared_mutex>

#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/OleView.h"
#include "platform/ui/Document.h"
#include "platform/ui/View.h"

BookTemplateParts PhoneBookParts() {
  BookTemplateParts parts;
  parts.makeBookDocument = [] { return std::make_unique<CCorvellaDoc>(); };
  parts.makeBookView = [] { return new CCorvellaView; };
  parts.makeLinksView = [] { return new COleView; };
  parts.hasLinksView = true;
  parts.isBook = [](const platform::ui::Document& document) {
    return dynamic_cast<const CCorvellaDoc*>(&document) != nullptr;
  };
  parts.recordCount = [](platform::ui::Document& document) -> std::optional<std::uint32_t> {
    auto* book = dynamic_cast<CCorvellaDoc*>(&document);
    if (book == nullptr || book->BookFile() == nullptr) return std::nullopt;
    // The loader and the other workers change the count under the lock.
    const books::RecordStore& store = book->BookFile()->Store();
    std::shared_lock lock(store.Mutex());
    // The count is copied into the result before the lock is released.
    return store.RecordCount();
  };
  parts.firstSelectedRecord = [](platform::ui::Document& document) -> books::RecordId {
    auto* book = dynamic_cast<CCorvellaDoc*>(&document);
    CCorvellaView* view = book != nullptr ? book->GetBookView() : nullptr;
    if (view == nullptr) return 0;
    // The cursor starts anew in each call, so the answer does not depend on an earlier search.
    int cursor = -1;
    constexpr unsigned kNextSelectedRow = 0x8000;
    const books::RecordId id = view->GetNextRecord(&cursor, kNextSelectedRow);
    // A negative id means no selected row: -1 becomes 0, the value that stands for none.
    return id < 0 ? 0 : id;
  };
  parts.activeBook = []() -> platform::ui::Document* { return GetActiveBook(); };
  return parts;
}

BookTemplateParts PlaceholderBookParts() {
  BookTemplateParts parts;
  parts.makeBookDocument = [] { return std::make_unique<platform::ui::Document>(); };
  parts.makeBookView = [] { return new platform::ui::View; };
  parts.makeLinksView = [] { return new platform::ui::View; };
  parts.hasLinksView = true;
  parts.isBook = [](const platform::ui::Document&) { return true; };
  // An empty optional says that there is no count, which differs from a book with 0 records.
  parts.recordCount = [](platform::ui::Document&) { return std::optional<std::uint32_t>(); };
  parts.firstSelectedRecord = [](platform::ui::Document&) { return books::RecordId{0}; };
  return parts;
}
