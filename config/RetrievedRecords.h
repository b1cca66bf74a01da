#pragma once
// Adds the records retrieved from a network server to a book: each stored
// record of the stream, as sent (its Last Update stamp kept), at the head of
// the chain with a row in the index. A worker registered with the book, so
// that closing the book stops and joins it.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "books/BookFile.h"
#include "config/RunWindow.h"

namespace config {

struct RetrievedJob {
  books::RecordStore* store = nullptr;
  RunLinkPtr link;
  std::vector<std::uint8_t> stream;
  std::int32_t recordCount = 0;
  int rowField = -1;  // the field of index column 1, -1: none
};

struct RetrievedOutcome {
  std::int32_t added = 0;
  std::int32_t skipped = 0;  // images that failed the record check
};

// On the user-interface thread: starts the worker on the book.
void StartAddRetrievedRecords(books::CBookFile& book, const RunLinkPtr& link,
                              std::vector<std::uint8_t> stream, std::int32_t recordCount);

// The worker's body. Walks at most recordCount records and never past the
// stream's end; an image whose lengths reach past the stream ends the walk,
// one that fails the record check is skipped. When fewer than recordCount
// records went in, a box tells the user how many could not be imported.
RetrievedOutcome AddRetrievedRecords(const RetrievedJob& job, std::stop_token stop);

}  // namespace config
