#pragma once
// What the import/export sheet needs of the active book. The main frame
// fills it from the active document and its first view.

#include <functional>
#include <stop_token>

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
  // Runs work on a worker registered with the book (closing it joins the
  // worker); without it the import runs on the calling thread.
  std::function<void(std::function<void(std::stop_token)>)> startWorker;

  bool IsOpen() const { return store != nullptr && fields != nullptr; }
};

}  // namespace config::ui
