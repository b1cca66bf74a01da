#pragma once
// A book for the call-log and mail tests: a record store with the default
// fields and index rows with their selection, as the index view keeps them.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "books/RecordStore.h"
#include "telephony/CallLogBook.h"

namespace test_books {

class IndexedCallLogBook : public telephony::CallLogBook {
 public:
  IndexedCallLogBook() { fields.SetDefaults(); }

  books::RecordStore& Store() override { return store; }
  const books::BookFields& Fields() const override { return fields; }
  void ReplaceRow(books::RecordId oldId, books::RecordId newId, const std::string& text) override {
    for (books::IndexRow& row : rows) {
      if (row.id == oldId) row = {text, newId, true};
    }
  }
  void SetModified() override { modified = true; }
  books::BookWorkers& Workers() override { return workers; }
  void SetStatusText(unsigned stringId, std::uint32_t number) override {
    status.emplace_back(stringId, number);
  }
  std::vector<Row> IndexRows(bool selectedOnly) const override {
    std::vector<Row> found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!selectedOnly || rows[i].selected) found.push_back({i, rows[i].id});
    }
    return found;
  }
  void RebuildRows(const std::vector<books::RecordId>& oldIds,
                   const std::vector<books::IndexRow>& newRows) override {
    ++rebuilds;
    for (std::size_t i = 0; i < oldIds.size() && i < newRows.size(); ++i) {
      for (books::IndexRow& row : rows) {
        if (row.id == oldIds[i]) row = {newRows[i].text, newRows[i].id, true};
      }
    }
  }

  // Adds a record of the given fields and its row (with field 3 as text).
  books::RecordId Add(const std::vector<std::pair<int, std::string>>& texts,
                      bool selected = false) {
    auto buffer = books::NewRecordBuffer();
    std::string rowText;
    for (const auto& [field, text] : texts) {
      books::SetBufferField(buffer.get(), field, text);
      if (field == 3) rowText = text;
    }
    books::RecordBufferLength(buffer.get());
    std::unique_lock lock(store.Mutex());
    const books::RecordId id = store.AddRecord(buffer.get());
    rows.push_back({rowText, id, selected});
    return id;
  }
  std::string Field(books::RecordId id, int n) {
    std::shared_lock lock(store.Mutex());
    return std::string(store.FieldText(id, n));
  }

  books::BookFields fields;
  books::RecordStore store{&fields};
  std::vector<books::IndexRow> rows;
  bool modified = false;
  std::vector<std::pair<unsigned, std::uint32_t>> status;
  // Last: joined before the store goes.
  books::BookWorkers workers;
  int rebuilds = 0;
};

}  // namespace test_books
