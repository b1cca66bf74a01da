#pragma once
// The phone-book document and its views, as the books subsystem provides
// them; the application registers its templates from these in one call.

#include <cstdint>
#include <functional>
#include <optional>

#include "books/StoredRecord.h"
#include "platform/ui/DocTemplate.h"

namespace platform::ui {
class Document;
}

struct BookTemplateParts {
  // CCorvellaDoc, serving the phone-book and the OLE-links templates.
  platform::ui::DocTemplate::DocumentFactory makeBookDocument;
  // CCorvellaView and COleView.
  platform::ui::DocTemplate::ViewFactory makeBookView;
  platform::ui::DocTemplate::ViewFactory makeLinksView;
  // Whether makeLinksView gives the linked-files view; until then Edit > Link
  // stays disabled.
  bool hasLinksView = false;
  // Whether a document is a CCorvellaDoc.
  std::function<bool(const platform::ui::Document&)> isBook;
  // The record count of a book that has its book file, else nothing.
  std::function<std::optional<std::uint32_t>(platform::ui::Document&)> recordCount;
  // The record id of the first selected row of a book's index view (0 for
  // none, or when the view is not the index).
  std::function<books::RecordId(platform::ui::Document&)> firstSelectedRecord;
  // The active book as the books subsystem sees it; without one, the active
  // document when it is a book.
  std::function<platform::ui::Document*()> activeBook;
};

// The phone book of the books subsystem: CCorvellaDoc with CCorvellaView,
// and with COleView for its linked-files windows.
BookTemplateParts PhoneBookParts();
// Plain documents with empty views that accept any file (tests of the shell).
BookTemplateParts PlaceholderBookParts();
