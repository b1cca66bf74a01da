// The record clipboard with 100,000 records: copying them into a "Cardroll"
// block, and pasting that block into another book (the block check, the raw
// insertions and the index rows), with and without the rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <vector>

#include "bench/support/SampleRecords.h"
#include "books/BookFile.h"
#include "books/ClipboardRecordBlock.h"
#include "books/IndexRows.h"
#include "books/RecordPaste.h"
#include "books/RecordingBookWindow.h"
#include "platform/MessageBox.h"
#include "platform/RecordingMessageBoxService.h"

namespace {

constexpr int kRecords = 100000;

// A book of contacts of realistic sizes, and the ids of all its records.
struct SourceBook {
  books::CBookFile book;
  books::RecordingBookWindow window{false};
  std::vector<books::RecordId> ids;

  SourceBook() {
    book.InitNewBook(&window);
    std::mt19937 random(11);
    auto buffer = books::NewRecordBuffer();
    std::unique_lock lock(book.Store().Mutex());
    for (int i = 0; i < kRecords; ++i) {
      bench_support::FillSampleContact(buffer.get(), random, i);
      ids.push_back(book.Store().AddRecord(buffer.get()));
    }
  }
};

SourceBook& Source() {
  static SourceBook source;
  return source;
}

const std::vector<std::uint8_t>& Block() {
  static const std::vector<std::uint8_t> block = [] {
    std::shared_lock lock(Source().book.Store().Mutex());
    return books::BuildClipboardBlock(Source().book.Store(), Source().ids);
  }();
  return block;
}

void BM_CopyRecords(benchmark::State& state) {
  SourceBook& source = Source();
  auto buffer = books::NewRecordBuffer();
  for (auto _ : state) {
    std::shared_lock lock(source.book.Store().Mutex());
    source.book.Store().ReadRecord(source.ids.front(), buffer.get());
    benchmark::DoNotOptimize(books::ClipboardRecordText(*buffer));
    benchmark::DoNotOptimize(books::BuildClipboardBlock(source.book.Store(), source.ids));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["block_bytes"] = static_cast<double>(Block().size());
}

// range(0): 2 = with index rows, placed in sorted order as the view does,
// 1 = with index rows delivered, 0 = index bypassed.
void BM_PasteRecords(benchmark::State& state) {
  const bool rows = state.range(0) != 0;
  const bool place = state.range(0) == 2;
  platform::RecordingMessageBoxService boxes;  // answers the question above 5,000
  boxes.SetDefaultAnswer(rows ? platform::IDNO : platform::IDYES);
  platform::ScopedMessageBoxService scoped(boxes);
  const std::vector<std::uint8_t>& block = Block();
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<books::CBookFile>();
    books::RecordingBookWindow window(place);
    books::IndexRows index;
    target->InitNewBook(&window);
    std::vector<std::uint8_t> copy = block;  // the worker's own bytes
    auto paste = std::make_unique<books::RecordPaste>(&window, nullptr);
    state.ResumeTiming();
    if (!paste->Paste(*target, std::move(copy))) state.SkipWithError("block refused");
    target->Workers().JoinAll();
    if (place) index.InsertMany(window.Rows());
    state.PauseTiming();
    if (target->Store().RecordCount() != kRecords || window.RowCount() != (rows ? kRecords : 0u)) {
      state.SkipWithError("records missing");
    }
    paste.reset();
    target.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_CheckBlock(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  for (auto _ : state) {
    benchmark::DoNotOptimize(books::CheckClipboardBlock(block.data(), block.size()));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_CopyRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteRecords)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckBlock)->Unit(benchmark::kMillisecond);

}  // namespace
