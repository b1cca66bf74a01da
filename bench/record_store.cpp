// The record store with 100,000 and 1,000,000 records of realistic sizes: add,
// read whole, read one field, walk the chain, delete; and the memory the store
// holds per record against the packed image.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/SampleRecords.h"
#include "books/RecordStore.h"

namespace {

using books::RecordId;
using books::RecordStore;

// Records added to a store cycle through this many prepared buffers, so no random text is
// generated per added record. Since 64 is a multiple of 4, exactly 16 samples carry a note, the
// same quarter that FillSampleContact gives a longer run.
constexpr int kSampleBuffers = 64;

// Names, company, address, phone numbers and sometimes notes, as contacts are.
const std::vector<std::unique_ptr<books::RecordBuffer>>& SampleRecords() {
  // Built on the first call and kept until exit. The fixed seed makes runs with the same standard
  // library add the same contents, so their figures can be compared.
  static const auto samples = [] {
    std::mt19937 random(7);
    std::vector<std::unique_ptr<books::RecordBuffer>> buffers;
    for (int i = 0; i < kSampleBuffers; ++i) {
      auto b = books::NewRecordBuffer();
      bench_support::FillSampleContact(b.get(), random, i);
      buffers.push_back(std::move(b));
    }
    return buffers;
  }();
  return samples;
}

// One shared set of default fields. The stores are given its address, so it has to be a static and
// not a local of the benchmark.
const books::BookFields& DefaultFields() {
  static const books::BookFields fields = [] {
    books::BookFields f;
    f.SetDefaults();
    return f;
  }();
  return fields;
}

// Follows the chain from Head() through the next id held in each image until id 0, adding header
// and data length. An empty store gives 0. BM_Add calls it with the timer paused.
std::size_t PackedBytes(const RecordStore& store) {
  std::size_t bytes = 0;
  for (RecordId id = store.Head(); id != 0; id = books::ImageNextId(store.RecordData(id))) {
    bytes += books::kRecordHeaderSize + books::ImageDataLength(store.RecordData(id));
  }
  return bytes;
}

// Sample i % 64 becomes record i, so 1,000,000 records are 15,625 full rounds, while 100,000 are
// 1,562 rounds and the first 32 samples.
void Fill(RecordStore& store, int n) {
  const auto& samples = SampleRecords();
  for (int i = 0; i < n; ++i) store.AddRecord(samples[i % kSampleBuffers].get());
}

// One filled store per size, shared by the read benchmarks.
RecordStore& FilledStore(int n) {
  // The library may call a benchmark function several times while it settles the iteration count;
  // keeping the stores here means each size is filled once. Callers must not change the store they
  // get, because later benchmarks read the same one.
  static std::map<int, std::unique_ptr<RecordStore>> stores;
  auto& store = stores[n];
  if (!store) {
    store = std::make_unique<RecordStore>(&DefaultFields());
    Fill(*store, n);
  }
  return *store;
}

// A rate counter divided by the elapsed seconds and then inverted gives seconds per record:
// 300,000 records in 0.03 s show as 100 ns.
void PerRecord(benchmark::State& state, std::int64_t records) {
  state.counters["time_per_op"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(records);
}

void BM_Add(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::int64_t added = 0;
  double memoryRatio = 0, bytesPerRecord = 0, packedPerRecord = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<RecordStore>(&DefaultFields());
    state.ResumeTiming();
    Fill(*store, n);
    added += n;
    state.PauseTiming();
    const double packed = static_cast<double>(PackedBytes(*store));
    const double memory = static_cast<double>(store->MemoryBytes());
    // Overwritten in each iteration, so the counters describe the last store filled.
    memoryRatio = memory / packed;
    bytesPerRecord = memory / n;
    packedPerRecord = packed / n;
    store.reset();
    state.ResumeTiming();
  }
  PerRecord(state, added);
  state.counters["memory_per_record"] = bytesPerRecord;
  state.counters["packed_per_record"] = packedPerRecord;
  state.counters["memory_vs_packed"] = memoryRatio;
}

void BM_ReadRecord(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const RecordStore& store = FilledStore(n);
  auto buffer = books::NewRecordBuffer();
  // The loop takes ids 1 to n in turn and starts again at 1, which relies on a freshly filled
  // store having numbered its records that way.
  RecordId id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.ReadRecord(id, buffer.get()));
    id = id == n ? 1 : id + 1;
  }
  PerRecord(state, state.iterations());
}

void BM_ReadField(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const RecordStore& store = FilledStore(n);
  char text[256];
  RecordId id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.ReadField(id, 8, text));
    id = id == n ? 1 : id + 1;
  }
  PerRecord(state, state.iterations());
}

void BM_WalkChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const RecordStore& store = FilledStore(n);
  std::int64_t walked = 0;
  for (auto _ : state) {
    std::size_t sum = 0;
    // Both the length and the next id come from the image, so one RecordData lookup per record is
    // enough.
    for (RecordId id = store.Head(); id != 0;) {
      const std::uint8_t* image = store.RecordData(id);
      sum += books::ImageDataLength(image);
      id = books::ImageNextId(image);
    }
    benchmark::DoNotOptimize(sum);
    walked += n;
  }
  PerRecord(state, walked);
}

// Deletes from the head until the chain is empty, so it measures removal in chain order, not at
// random positions. Each iteration needs a newly filled store, and the filling is not timed.
void BM_Delete(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::int64_t deleted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RecordStore store(&DefaultFields());
    Fill(store, n);
    state.ResumeTiming();
    while (store.Head() != 0) store.DeleteRecord(store.Head());
    deleted += n;
  }
  PerRecord(state, deleted);
}

#define RECORD_COUNTS Arg(100000)->Arg(1000000)
// The fixed count matters where stores are filled or torn down off the clock: a run lengthened to
// reach a minimum measured time would repeat that untimed work as well.
BENCHMARK(BM_Add)->RECORD_COUNTS->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRecord)->RECORD_COUNTS;
BENCHMARK(BM_ReadField)->RECORD_COUNTS;
BENCHMARK(BM_WalkChain)->RECORD_COUNTS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->RECORD_COUNTS->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
