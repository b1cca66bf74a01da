// The index of a book of 1,000,000 records: building its rows, sorting them by
// a text column and by a date-stamp column, and serving the cells of one
// screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

#include "books/IndexRows.h"
#include "books/RecordStore.h"

namespace {

using namespace books;

constexpr int kRecords = 1000000;
constexpr int kLastField = 3;
constexpr int kLastUpdateField = 27;
constexpr int kColumnFields[] = {3, 1, 5, 24, 25, 26, 27};
constexpr int kScreenRows = 40;

struct Book {
  RecordStore store;
  std::vector<IndexRow> rows;  // in chain order, as a loader hands them over
};

const Book& TheBook() {
  static const std::unique_ptr<Book> book = [] {
    auto made = std::make_unique<Book>();
    std::mt19937 random(7);
    auto buffer = NewRecordBuffer();
    static const char* const kSyllables[] = {"an", "ber", "co", "dal", "el", "for", "gan",
                                             "hu", "ik",  "jo", "ka",  "lo", "mer", "ns"};
    std::vector<std::uint8_t> image(kRecordHeaderSize + kMaxDataLength);
    for (int i = 0; i < kRecords; ++i) {
      ClearRecordBuffer(buffer.get());
      std::string last;
      for (int s = 0; s < 3; ++s) last += kSyllables[random() % 14];
      last[0] = static_cast<char>(last[0] - 'a' + 'A');
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "%02u/%02u/%02u - %02u:%02u:%02u",
                    static_cast<unsigned>(random() % 12 + 1),
                    static_cast<unsigned>(random() % 28 + 1),
                    static_cast<unsigned>(95 + random() % 30), static_cast<unsigned>(random() % 24),
                    static_cast<unsigned>(random() % 60), static_cast<unsigned>(random() % 60));
      SetBufferField(buffer.get(), kLastField, last);
      SetBufferField(buffer.get(), 1, "Firstname");
      SetBufferField(buffer.get(), 5, "Company of " + last);
      SetBufferField(buffer.get(), kLastUpdateField, stamp);
      const std::uint32_t n = RecordBufferLength(buffer.get());
      PackRecord(buffer.get(), image.data());
      const RecordId id = made->store.InsertRawRecord(image.data(), kRecordHeaderSize + n);
      made->rows.push_back({last, id});
    }
    return made;
  }();
  return *book;
}

void BM_IndexAllRows(benchmark::State& state) {
  const Book& book = TheBook();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<IndexRow> rows = book.rows;
    IndexRows index;
    state.ResumeTiming();
    index.InsertMany(std::move(rows));
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// What a load costs the index at its peak: the rows waiting in room reserved
// for the loader's estimate (a thirty-second more than it expects), and the
// 8-byte sort key per row while a worker orders them; the ordered rows are
// then swapped in without a copy. Bytes per row of the index: as reserved,
// and as written (reserved room never written takes no memory).
void BM_IndexPeakDuringLoad(benchmark::State& state) {
  const Book& book = TheBook();
  double reserved = 0, written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<IndexRow> rows;
    rows.reserve(book.rows.size() + book.rows.size() / 32 + 1024);
    rows = book.rows;
    state.ResumeTiming();
    OrderRowsForInsert(rows);
    IndexRows index;
    index.InsertOrdered(std::move(rows));
    const double rowCount = static_cast<double>(index.size());
    const double keys = static_cast<double>(sizeof(std::uint64_t) * index.size());
    reserved = (static_cast<double>(index.MemoryBytes()) + keys) / rowCount;
    written = (static_cast<double>(sizeof(IndexRow) * index.size()) + keys) / rowCount;
  }
  state.counters["index_peak_reserved_bytes_per_row"] = reserved;
  state.counters["index_peak_written_bytes_per_row"] = written;
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_IndexPeakDuringLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAllRows)->Unit(benchmark::kMillisecond);

void SortBy(benchmark::State& state, int field, bool dateOrder) {
  const Book& book = TheBook();
  IndexRows loaded;
  loaded.InsertMany(book.rows);
  for (auto _ : state) {
    state.PauseTiming();
    IndexRows index = loaded;
    state.ResumeTiming();
    index.SortByField(book.store, field, dateOrder);
    benchmark::DoNotOptimize(index.Id(0));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SortByTextColumn(benchmark::State& state) {
  SortBy(state, kLastField, false);
}
BENCHMARK(BM_SortByTextColumn)->Unit(benchmark::kMillisecond);

void BM_SortByDateColumn(benchmark::State& state) {
  SortBy(state, kLastUpdateField, true);
}
BENCHMARK(BM_SortByDateColumn)->Unit(benchmark::kMillisecond);

// What the list asks for when it paints one screen: every cell of 40 rows in
// the middle of the index, under one shared hold of the store's lock per cell.
void BM_ScreenOfCells(benchmark::State& state) {
  const Book& book = TheBook();
  IndexRows index;
  index.InsertMany(book.rows);
  const std::size_t top = index.size() / 2;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (std::size_t r = top; r < top + kScreenRows; ++r) {
      bytes += index[r].text.size();
      for (std::size_t c = 1; c < std::size(kColumnFields); ++c) {
        std::shared_lock lock(book.store.Mutex());
        bytes += IndexCellText(book.store, index.Id(r), kColumnFields[c]).size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kScreenRows * std::size(kColumnFields));
}
BENCHMARK(BM_ScreenOfCells)->Unit(benchmark::kMicrosecond);

}  // namespace
