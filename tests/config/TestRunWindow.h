/*
 * Gives a run the things it acts on and keeps what it did where a test can read it. TestRunWindow
 * turns window calls into changes of plain members, and RunTest ties it to the book through
 * link->window. A test fills the book with Add(), starts a worker and calls Finish(), which pumps
 * the bus on the test thread until no worker is left; after that the window, boxes and book can be
 * examined.
 */
#pragma once
// A book for the runs' tests: a real book file object with the default
// fields, a test index over books::IndexRows, a command bus pumped by the
// test thread and a message-box recorder.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "books/IndexRows.h"
#include "config/RunWindow.h"
#include "platform/ManualCommandBus.h"
#include "platform/RecordingMessageBoxService.h"

namespace config_test {

class TestRunWindow : public config::RunWindow {
 public:
  platform::WindowHandle BoxOwner() const override { return 7; }
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& text) override {
    caption = text;
    // Keeps the captions in turn, so one shown during a run can still be checked after a later one
    // has replaced it.
    captions.push_back(text);
  }
  void FocusFrame() override { ++focused; }
  void SetRedraw(bool on) override { redraw = on; }
  void ClearRows() override { rows.Clear(); }
  void InsertRows(std::vector<books::IndexRow> inserted) override {
    rows.InsertMany(std::move(inserted));
  }
  // Walks the rows once, so the ids must come in row order. With rows 5, 3, 9 the ids {5, 9}
  // remove both rows, but {9, 5} remove just 9, since the walk is already past 5.
  void RemoveRowsInOrder(const std::vector<books::RecordId>& ids) override {
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.size() && next < ids.size();) {
      if (rows.Id(i) == ids[next]) {
        // The next row moves into place i, so i stays where it is.
        rows.RemoveAt(i);
        ++next;
      } else {
        ++i;
      }
    }
  }
  // Pairs replacements and old ids by position and ignores the surplus of the longer list.
  void ReplaceRowIds(const std::vector<books::IndexRow>& replacements,
                     const std::vector<books::RecordId>& oldIds) override {
    for (std::size_t r = 0; r < replacements.size() && r < oldIds.size(); ++r) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.Id(i) == oldIds[r]) rows.Replace(i, replacements[r]);
      }
    }
  }
  std::uint32_t RowCount() const override { return static_cast<std::uint32_t>(rows.size()); }
  std::vector<books::RecordId> RowIds() const override {
    std::vector<books::RecordId> ids;
    for (std::size_t i = 0; i < rows.size(); ++i) ids.push_back(rows.Id(i));
    return ids;
  }
  std::vector<books::RecordId> SelectedRowIds() const override { return rows.SelectedIds(); }
  void ProgressBegin(std::uint32_t range) override {
    progressRange = range;
    progressShown = true;
  }
  void ProgressStep(std::uint32_t position) override { progressPosition = position; }
  void ProgressEnd() override { progressShown = false; }
  void MarkModified() override { modified = true; }
  void SetStatusText(unsigned stringId, std::uint32_t number) override {
    statusId = stringId;
    statusNumber = number;
  }

  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rows.size(); ++i) texts.push_back(rows[i].text);
    return texts;
  }

  books::IndexRows rows;
  std::string caption = "Book.ZQ";
  std::vector<std::string> captions;
  int focused = 0;
  bool redraw = true;
  std::uint32_t progressRange = 0;
  std::uint32_t progressPosition = 0;
  bool progressShown = false;
  bool modified = false;
  unsigned statusId = 0;
  std::uint32_t statusNumber = 0;
};

class RunTest : public ::testing::Test {
 protected:
  RunTest() : busScope_(bus), boxScope_(boxes) {
    book.Fields().SetDefaults();
    link->window = &window;
  }
  // Workers are joined first so that commands they queued can still run with the window linked;
  // the link is cleared last.
  ~RunTest() override {
    book.Workers().StopAndJoinAll();
    bus.RunPending();
    link->window = nullptr;
  }

  // A record with the given fields (field number, text).
  books::RecordId Add(std::vector<std::pair<int, std::string>> fields) {
    auto buffer = books::NewRecordBuffer();
    for (const auto& [k, text] : fields) books::SetBufferField(buffer.get(), k, text);
    std::unique_lock lock(book.Store().Mutex());
    return book.Store().AddRecord(buffer.get());
  }
  std::string Field(books::RecordId id, int k) {
    std::shared_lock lock(book.Store().Mutex());
    return std::string(book.Store().FieldText(id, k));
  }
  std::vector<books::RecordId> Chain() {
    std::shared_lock lock(book.Store().Mutex());
    std::vector<books::RecordId> ids;
    // Id 0 ends the chain. Each next id is read from the record's own image, so the lock is held
    // for the whole walk.
    for (books::RecordId id = book.Store().Head(); id != 0;
         id = books::ImageNextId(book.Store().RecordData(id))) {
      ids.push_back(id);
    }
    return ids;
  }
  // Pumps the user-interface queue until every worker of the book is done.
  void Finish() {
    ASSERT_TRUE(
        bus.RunUntil([&] { return book.Workers().RunningCount() == 0; }, std::chrono::seconds(20)));
    // Runs commands a worker queued just before it stopped counting as running.
    bus.RunPending();
  }

  platform::ManualCommandBus bus;
  platform::RecordingMessageBoxService boxes;
  books::CBookFile book;
  TestRunWindow window;
  config::RunLinkPtr link = std::make_shared<config::RunLink>();

 private:
  // Declared after bus and boxes, so the scopes end before the objects they were given are
  // destroyed.
  platform::ScopedCommandBus busScope_;
  platform::ScopedMessageBoxService boxScope_;
};

}  // namespace config_test
