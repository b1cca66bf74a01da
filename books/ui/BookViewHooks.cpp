/*
 * Holds one set of hooks, empty on first use and replaced as a whole by each installation.
 */
#include "books/ui/BookViewHooks.h"

namespace books::ui {
namespace {
BookViewHooks& Installed() {
  static BookViewHooks hooks;
  return hooks;
}
}  // namespace

void SetBookViewHooks(BookViewHooks hooks) {
  Installed() = std::move(hooks);
}

const BookViewHooks& GetBookViewHooks() {
  return Installed();
}

}  // namespace books::ui
