#pragma once
// A main frame for the books' windows in tests: it records what they ask of
// it and answers that start-up has finished and the configuration window
// opened.

#include <cstdint>
#include <utility>
#include <vector>

#include "books/ui/BookFrameOperations.h"

namespace test_books {

class RecordingBookFrame : public books::ui::BookFrameOperations {
 public:
  void ShowRecord(books::RecordId id) override { shown.push_back(id); }
  void ViewRecordAt(books::RecordId id, int, int) override { viewedAt.push_back(id); }
  void FollowRecord(books::RecordId id) override { followed.push_back(id); }
  void HidePopups() override { ++hidePopups; }
  void UpdateRecordCount() override { ++recordCounts; }
  void SetStatusText(unsigned id, std::uint32_t number) override { status.push_back({id, number}); }
  void SetStatusString(unsigned id) override { status.push_back({id, 0}); }
  void ClearStatusText() override { ++statusClears; }
  void SetToolbarButtons(int) override {}
  bool ShowConfigPage(int page) override {
    configPages.push_back(page);
    return true;
  }
  bool StartupFinished() const override { return true; }
  void SetStartupFinished() override {}
  bool TagRecordView() const override { return true; }

  std::vector<books::RecordId> shown, viewedAt, followed;
  // (string id, number); SetStatusString records number 0.
  std::vector<std::pair<unsigned, std::uint32_t>> status;
  std::vector<int> configPages;
  int hidePopups = 0;
  int recordCounts = 0;
  int statusClears = 0;
};

}  // namespace test_books
