/*
 * Implements the call log's book interface in memory, over a real record store, and notes
 * callbacks in public members that tests read directly. Tests put records in with Add and read
 * them with Field, while the call log works through Store and reports through ReplaceRow,
 * SetModified and SetStatusText. Nothing here clears the notes, so they add up during a test.
 */
#pragma once
// A book for the dial sheet's tests: a record store with the default fields
// that remembers which rows the call log replaced.

#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "books/RecordStore.h"
#include "telephony/CallLogBook.h"

namespace test_telephony {

class TestBook : public telephony::CallLogBook {
 public:
  TestBook() { fields.SetDefaults(); }
  books::RecordStore& Store() override { return store; }
  const books::BookFields& Fields() const override { return fields; }
  void ReplaceRow(books::RecordId oldId, books::RecordId newId, const std::string&) override {
    replaced.emplace_back(oldId, newId);
  }
  void SetModified() override { modified = true; }
  books::BookWorkers& Workers() override { return workers; }
  void SetStatusText(unsigned stringId, std::uint32_t number) override {
    status.emplace_back(stringId, number);
  }
  std::vector<Row> IndexRows(bool) const override { return {}; }
  void RebuildRows(const std::vector<books::RecordId>&,
                   const std::vector<books::IndexRow>&) override {}

  books::RecordId Add(const std::vector<std::pair<int, std::string>>& texts) {
    auto buffer = books::NewRecordBuffer();
    for (const auto& [field, text] : texts) books::SetBufferField(buffer.get(), field, text);
    books::RecordBufferLength(buffer.get());
    // Adding takes the store's lock exclusively, while Field shares it; the buffer is filled
    // before locking.
    std::unique_lock lock(store.Mutex());
    return store.AddRecord(buffer.get());
  }
  std::string Field(books::RecordId id, int n) {
    std::shared_lock lock(store.Mutex());
    return std::string(store.FieldText(id, n));
  }

  books::BookFields fields;
  // Keeps to the address of fields, which is therefore declared first.
  books::RecordStore store{&fields};
  std::vector<std::pair<books::RecordId, books::RecordId>> replaced;
  bool modified = false;
  std::vector<std::pair<unsigned, std::uint32_t>> status;
  // Last: joined before the store goes.
  books::BookWorkers workers;
};

}  // namespace test_telephony
