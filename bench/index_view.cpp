// The index of a book of 1,000,000 records: building its rows, sorting them by
// a text column and by a date-stamp column, and serving the cells of one
// screen.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "books/IndexRows.h"
#include "books/RecordStore.h"

// While a PeakMeter is alive every allocation of the program is counted, so
// that a benchmark can take the most that was held at once, by all threads,
// over a stretch of work (the other benchmarks pay for no counting).
namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void* Allocate(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  if (!counting.load(std::memory_order_relaxed)) return block;
  const std::int64_t live = liveBytes += static_cast<std::int64_t>(malloc_usable_size(block));
  std::int64_t peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  if (counting.load(std::memory_order_relaxed))
    liveBytes -= static_cast<std::int64_t>(malloc_usable_size(block));
  std::free(block);
}

// The most bytes held at once while it lives, beyond what was held before
// (blocks it did not see allocated are not freed meanwhile).
class PeakMeter {
 public:
  PeakMeter() {
    liveBytes = 0;
    peakBytes = 0;
    counting = true;
  }
  ~PeakMeter() { counting = false; }
  PeakMeter(const PeakMeter&) = delete;
  PeakMeter& operator=(const PeakMeter&) = delete;
  std::int64_t Peak() const { return peakBytes.load(); }
};

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  Free(block);
}
void operator delete[](void* block) noexcept {
  Free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Free(block);
}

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

// What a load costs the index at its peak: the rows arrive in batches of
// 1024, as the loader posts them, wait in chunks and are ordered on a worker
// as the list model does it while the load runs (RowOrderWorker, with room
// for the loader's estimate: a thirty-second more than it expects), then go
// into the empty index without a copy. The time is the whole ordering. Bytes per row of the index
// at the peak of everything allocated meanwhile, by every thread: as reserved, and as written
// (reserved room never written takes no memory).
void BM_IndexPeakDuringLoad(benchmark::State& state) {
  const Book& book = TheBook();
  constexpr std::size_t kBatch = 1024;
  constexpr std::size_t kChunk = 65536;
  double reserved = 0, written = 0;
  for (auto _ : state) {
    const std::size_t count = book.rows.size();
    const PeakMeter meter;
    IndexRows index;
    {
      auto worker = std::make_shared<RowOrderWorker>(count + count / 32 + kBatch);
      std::thread thread([worker] { worker->Run({}); });
      std::vector<IndexRow> pending;
      for (std::size_t first = 0; first < count; first += kBatch) {
        std::vector<IndexRow> batch(
            book.rows.begin() + static_cast<std::ptrdiff_t>(first),
            book.rows.begin() + static_cast<std::ptrdiff_t>(std::min(count, first + kBatch)));
        if (pending.empty()) {
          pending = std::move(batch);
        } else {
          if (pending.size() + batch.size() > pending.capacity()) pending.reserve(kChunk);
          pending.insert(pending.end(), std::make_move_iterator(batch.begin()),
                         std::make_move_iterator(batch.end()));
        }
        if (pending.size() >= kChunk) {
          // A loader takes longer to read a chunk's records than the worker
          // to order them (in the real window about 6 ms against 3): each
          // chunk finds the one before taken up.
          while (worker->Waiting() != 0) std::this_thread::yield();
          worker->Hand(std::move(pending), false);
          pending = {};
        }
      }
      worker->Hand(std::move(pending), true);
      worker->Wait();
      thread.join();
      index.InsertOrdered(worker->Take());
    }
    const auto rowCount = static_cast<double>(index.size());
    const auto peak = static_cast<double>(meter.Peak());
    reserved = peak / rowCount;
    // The room reserved beyond the rows was never written.
    std::size_t unused = index.MemoryBytes() - sizeof(IndexRow) * index.size();
    for (std::size_t i = 0; i < index.size(); ++i) unused -= index[i].text.HeapBytes();
    written = (peak - static_cast<double>(unused)) / rowCount;
    benchmark::DoNotOptimize(index.Id(0));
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
