#pragma once
// What the record window needs from the main frame: the active book, the
// open books, the frame's tool-window operations and the application's
// postal-codes database. The main frame implements it.

#include <vector>

#include "editor/RecordBook.h"

namespace postal {
class CPostalDatabase;
}

namespace editor::ui {

class RecordWindowHost {
 public:
  virtual ~RecordWindowHost() = default;

  // The active phone book with its index view; nullptr when there is none.
  virtual RecordBook* ActiveBook() = 0;
  virtual std::vector<RecordBook*> OpenBooks() = 0;

  // The main frame's operations.
  virtual void HideRecordWindow() = 0;
  virtual void HidePopups() = 0;
  virtual void UpdateRecordCount() = 0;
  virtual bool ShowConfigPage(int page) = 0;

  // nullptr when the application has none.
  virtual postal::CPostalDatabase* PostalDatabase() = 0;
};

}  // namespace editor::ui
