// The configuration sheet's runs on large books: a search of 1,000,000
// records in one field and in every field, beside a plain memmem over the
// same field bytes, and a bulk change of 100,000 records.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/SampleRecords.h"
#include "config/ChangeRun.h"
#include "config/FieldMatch.h"
#include "config/SearchRun.h"

namespace {

using bench_support::Letters;
using books::RecordId;
using books::RecordStore;

constexpr int kAddress = 7;

// A book of contacts: names, company, address with a street word, city,
// phones and the Last Update stamp.
struct Book {
  explicit Book(int records) : store(&fields) {
    fields.SetDefaults();
    std::mt19937 random(11);
    auto buffer = books::NewRecordBuffer();
    for (int i = 0; i < records; ++i) {
      books::ClearRecordBuffer(buffer.get());
      books::SetBufferField(buffer.get(), 1, Letters(random, 3, 10));
      books::SetBufferField(buffer.get(), 3, Letters(random, 4, 14));
      books::SetBufferField(buffer.get(), 5, Letters(random, 0, 25));
      books::SetBufferField(buffer.get(), kAddress,
                            std::to_string(i % 9000) + " " + Letters(random, 4, 12) + " Street");
      books::SetBufferField(buffer.get(), 8, Letters(random, 4, 14));
      books::SetBufferField(buffer.get(), 9, "CA");
      books::SetBufferField(buffer.get(), 10, "94110");
      books::SetBufferField(buffer.get(), 13, "(415) 555-0100");
      store.AddRecord(buffer.get());
    }
  }
  books::BookFields fields;
  RecordStore store;
};

Book& Million() {
  static Book book(1000000);
  return book;
}

config::SearchJob SearchJob(RecordStore& store, std::initializer_list<int> fields) {
  config::SearchJob job;
  job.store = &store;
  job.link = std::make_shared<config::RunLink>();  // no view: posted calls do nothing
  job.options.text = "qqzx";                       // in no record: the whole walk, no rows
  job.options.caseSensitive = false;
  for (int k : fields) job.options.fields[k] = k;
  job.rowField = 3;
  return job;
}

void BM_SearchOneField(benchmark::State& state) {
  Book& book = Million();
  const config::SearchJob job = SearchJob(book.store, {kAddress});
  for (auto _ : state) config::SearchRecordsThread(job, {});
  state.SetItemsProcessed(state.iterations() * book.store.RecordCount());
}
BENCHMARK(BM_SearchOneField)->Unit(benchmark::kMillisecond);

void BM_SearchOneFieldCaseSensitive(benchmark::State& state) {
  Book& book = Million();
  config::SearchJob job = SearchJob(book.store, {kAddress});
  job.options.caseSensitive = true;
  for (auto _ : state) config::SearchRecordsThread(job, {});
  state.SetItemsProcessed(state.iterations() * book.store.RecordCount());
}
BENCHMARK(BM_SearchOneFieldCaseSensitive)->Unit(benchmark::kMillisecond);

void BM_SearchAllFields(benchmark::State& state) {
  Book& book = Million();
  config::SearchJob job = SearchJob(book.store, {});
  for (int k = 0; k < books::kFieldCount; ++k) job.options.fields[k] = k;
  for (auto _ : state) config::SearchRecordsThread(job, {});
  state.SetItemsProcessed(state.iterations() * book.store.RecordCount());
}
BENCHMARK(BM_SearchAllFields)->Unit(benchmark::kMillisecond);

// The floor: memmem over exactly the address bytes that the one-field search
// reads, their places found beforehand.
void BM_MemmemSameBytes(benchmark::State& state) {
  Book& book = Million();
  std::vector<std::string_view> spans;
  spans.reserve(book.store.RecordCount());
  for (RecordId id = book.store.Head(); const std::uint8_t* image = book.store.RecordData(id);
       id = books::ImageNextId(image)) {
    spans.push_back(books::StoredFieldText(image, kAddress));
  }
  for (auto _ : state) {
    std::size_t found = 0;
    for (std::string_view span : spans) {
      found += memmem(span.data(), span.size(), "qqzx", 4) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(spans.size()));
}
BENCHMARK(BM_MemmemSameBytes)->Unit(benchmark::kMillisecond);

// 100,000 records, each changed once per run; the runs swap two words of one
// length, so every record takes its freed slot again as a real change would.
void BM_BulkChange100k(benchmark::State& state) {
  Book book(100000);
  config::ChangeJob job;
  job.store = &book.store;
  job.link = std::make_shared<config::RunLink>();
  job.options.confirm = false;
  job.options.fields[kAddress] = kAddress;
  job.rowField = 3;
  job.lastUpdateField = book.fields.FindLastUpdateField();
  bool forward = true;
  std::uint32_t changed = 0;
  for (auto _ : state) {
    job.options.findText = forward ? "Street" : "Avenue";
    job.options.replacement = forward ? "Avenue" : "Street";
    forward = !forward;
    changed = config::ChangeRecordsThread(job, {}).changed;
  }
  if (changed != 100000) state.SkipWithError("not every record was changed");
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BulkChange100k)->Unit(benchmark::kMillisecond);

}  // namespace
