/*
 * Keeps one process-wide pointer to the frame's operations; it is null until installed, so callers
 * must test it.
 */
#include "books/ui/BookFrameOperations.h"

namespace books::ui {
namespace {
BookFrameOperations* installed = nullptr;
}  // namespace

void SetBookFrameOperations(BookFrameOperations* operations) {
  installed = operations;
}

BookFrameOperations* GetBookFrameOperations() {
  return installed;
}

}  // namespace books::ui
