#pragma once
// What the configuration sheet needs of the open books and their main views.
// The application implements it over its documents; tests implement it over
// book file objects and test indexes. User-interface thread only.

#include <string>
#include <vector>

#include "books/BookFile.h"
#include "config/RunWindow.h"

class QWidget;

namespace postal {
class CPostalDatabase;
}

namespace config::ui {

// One open book with its main view.
class ConfigBookView {
 public:
  virtual ~ConfigBookView() = default;
  virtual books::CBookFile& Book() = 0;
  // The view's index, progress strip and frame for the runs; the view clears
  // the link's window when it goes.
  virtual RunLinkPtr RunLink() = 0;
  // The index list's columns (0-based positions).
  virtual void InsertIndexColumn(int position, const std::string& title, int width, int field) = 0;
  virtual void DeleteIndexColumn(int position) = 0;
  // After the field of index column 1 changed: every row takes that field's
  // text again (empty without a column 1) and the rows take their order.
  virtual void RefreshRowTexts() = 0;
  // After a field was renamed: the index columns' headings follow.
  virtual void RefreshColumnTitles() = 0;
  virtual void MarkModified() = 0;
  // The record of the first selected row, 0 when no row is selected.
  virtual books::RecordId FirstSelectedRecord() = 0;
};

class ConfigBooks {
 public:
  virtual ~ConfigBooks() = default;
  // The active book (nullptr when none).
  virtual ConfigBookView* ActiveBook() = 0;
  // Every open book that has a main view, in the order of the open-books list.
  virtual std::vector<ConfigBookView*> OpenBooks() = 0;
  // The record window, created when it does not exist yet.
  virtual void CreateRecordWindow() = 0;
  virtual postal::CPostalDatabase& PostalDatabase() = 0;
};

}  // namespace config::ui
