/*
 * Lets the configuration pages work on book objects in memory, without the program's main window.
 * A TestBookView joins a book file to a test index window through the shared link, keeps the
 * column calls in a plain list that tests compare, and rebuilds the rows when their texts are
 * refreshed. TestConfigBooks hands the pages the views that a test has put into it, as plain
 * pointers it does not own.
 */
#pragma once
// Open books for the configuration sheet's tests: book file objects with the
// default fields, each with a test index, and a postal database.

#include <memory>
#include <vector>

#include "config/FieldMatch.h"
#include "config/ui/ConfigBooks.h"
#include "postal/PostalDatabase.h"
#include "tests/config/TestRunWindow.h"

namespace config_test {

class TestBookView : public config::ui::ConfigBookView {
 public:
  TestBookView() {
    book.Fields().SetDefaults();
    book.Header().columnCount = books::kDefaultColumnCount;
    link->window = &window;
  }
  ~TestBookView() override {
    // A running worker may use the window through the link, so workers end first. The link is
    // shared and can outlive the view; the null pointer tells a late holder that the window is
    // gone.
    book.Workers().StopAndJoinAll();
    link->window = nullptr;
  }
  books::CBookFile& Book() override { return book; }
  config::RunLinkPtr RunLink() override { return link; }
  void InsertIndexColumn(int position, const std::string& title, int width, int field) override {
    columns.insert(columns.begin() + position, field);
    lastTitle = title;
    lastWidth = width;
  }
  void DeleteIndexColumn(int position) override { columns.erase(columns.begin() + position); }
  // Takes the record ids now in the window and gives each the text of the first column's field, or
  // an empty text if there is no such column or no record data. The rows are inserted anew, not
  // changed in place, so that they are sorted by the new text.
  void RefreshRowTexts() override {
    ++refreshed;
    const int field = book.FieldOfColumn(1);
    std::vector<books::IndexRow> rows;
    std::shared_lock lock(book.Store().Mutex());
    for (books::RecordId id : window.RowIds()) {
      const std::uint8_t* image = book.Store().RecordData(id);
      rows.push_back({field < 0 || image == nullptr
                          ? std::string()
                          : std::string(config::RunFieldText(image, field)),
                      id});
    }
    window.ClearRows();
    window.InsertRows(std::move(rows));
  }
  void RefreshColumnTitles() override { ++titlesRefreshed; }
  void MarkModified() override { window.MarkModified(); }
  // Returns 0 when no row is selected.
  books::RecordId FirstSelectedRecord() override {
    const std::ptrdiff_t row = window.rows.FirstSelected();
    return row < 0 ? 0 : window.rows.Id(static_cast<std::size_t>(row));
  }

  books::RecordId Add(std::vector<std::pair<int, std::string>> fields) {
    auto buffer = books::NewRecordBuffer();
    for (const auto& [k, text] : fields) books::SetBufferField(buffer.get(), k, text);
    std::unique_lock lock(book.Store().Mutex());
    return book.Store().AddRecord(buffer.get());
  }

  books::CBookFile book;
  TestRunWindow window;
  config::RunLinkPtr link = std::make_shared<config::RunLink>();
  // Field numbers by column position; the rows show the text of the first one, field 3.
  std::vector<int> columns{3, 1, 5, 24, 25, 26, 27};
  std::string lastTitle;
  int lastWidth = 0;
  int refreshed = 0;
  int titlesRefreshed = 0;
};

class TestConfigBooks : public config::ui::ConfigBooks {
 public:
  config::ui::ConfigBookView* ActiveBook() override { return active; }
  std::vector<config::ui::ConfigBookView*> OpenBooks() override { return open; }
  void CreateRecordWindow() override { ++recordWindows; }
  postal::CPostalDatabase& PostalDatabase() override { return database; }

  config::ui::ConfigBookView* active = nullptr;
  std::vector<config::ui::ConfigBookView*> open;
  postal::CPostalDatabase database;
  int recordWindows = 0;
};

}  // namespace config_test
