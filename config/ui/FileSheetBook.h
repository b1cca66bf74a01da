#pragma once
// What the import/export sheet needs of the active book. The main frame
// fills it from the active document and its first view.

#include <functional>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "config/ImportRowSink.h"

namespace config::ui {

struct FileSheetBook {
  books::RecordStore* store = nullptr;
  const books::BookFields* fields = nullptr;
  ImportRowSink* rows = nullptr;                // the index list; may be null
  std::function<void(bool on)> setIndexRedraw;  // switched off while importing
  std::function<void()> markModified;           // after an import that added records

  bool IsOpen() const { return store != nullptr && fields != nullptr; }
};

}  // namespace config::ui
