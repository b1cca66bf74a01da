#pragma once
// The search page's run over one book: Include adds a row for every record
// that matches, Exclude removes the rows whose records match. One worker per
// book, registered with the book so that closing it stops and joins the run.

#include <array>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "config/RunWindow.h"

namespace config {

// By list position (= field number): -1 when the field is not searched,
// otherwise the field number.
using FieldTable = std::array<std::int32_t, books::kFieldCount>;

inline FieldTable EmptyFieldTable() {
  FieldTable table;
  table.fill(-1);
  return table;
}

// The numbers of the fields chosen in table, in list order.
std::vector<int> SelectedFields(const FieldTable& table);

struct SearchOptions {
  std::string text;
  bool matchBlank = false;
  bool caseSensitive = false;
  bool include = true;
  bool clearIndex = true;
  FieldTable fields = EmptyFieldTable();
};

// Everything one worker needs, copied when it starts, so that runs started
// one after another never share parameters.
struct SearchJob {
  books::RecordStore* store = nullptr;
  RunLinkPtr link;
  SearchOptions options;
  int rowField = -1;                  // the field of index column 1, -1: none
  std::vector<books::RecordId> rows;  // Exclude without Clear index: the rows to walk
};

// On the user-interface thread: empties the index first when asked, takes
// what the worker needs from the book and the view, and starts the worker.
void StartSearch(books::CBookFile& book, const RunLinkPtr& link, const SearchOptions& options);

// The worker's body.
void SearchRecordsThread(const SearchJob& job, std::stop_token stop);

}  // namespace config
