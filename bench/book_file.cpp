// Loading and saving books of 100,000 and 1,000,000 generated records against
// a plain sequential read()/write() of a file of the same size, in MB/s; and
// how long the user-interface thread waits while a book loads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/LoadFloor.h"
#include "bench/support/SampleRecords.h"
#include "bench/support/ScratchFolder.h"
#include "books/BookFile.h"
#include "books/BookHeader.h"
#include "books/FileByteReader.h"
#include "books/RecordStore.h"
#include "books/RecordingBookWindow.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"

namespace {

const std::string& Folder() {
  static const bool configured = [] {
    // The settings file goes there.
    platform::SetProgramDirectoryForTesting(
        bench_support::ScratchFolder("/tmp/corvella-bench-books-"));
    return true;
  }();
  (void)configured;
  return bench_support::ScratchFolder("/tmp/corvella-bench-books-");
}

// Answers No to the large-file question, so that the index is built.
platform::RecordingMessageBoxService& Boxes() {
  static platform::RecordingMessageBoxService boxes;
  static const bool installed = [] {
    boxes.SetDefaultAnswer(platform::IDNO);
    platform::SetMessageBoxService(&boxes);
    return true;
  }();
  (void)installed;
  return boxes;
}

// A book of n contacts (names, company, address, phones, e-mail, a note for
// every fourth), written once per size.
const std::string& BookOf(int n) {
  static std::map<int, std::string> paths;
  std::string& path = paths[n];
  if (path.empty()) {
    Boxes();
    path = Folder() + "/book" + std::to_string(n) + ".ZQ";
    books::CBookFile book(path);
    books::RecordingBookWindow window;
    book.InitNewBook(&window);
    std::mt19937 random(11);
    auto buffer = books::NewRecordBuffer();
    for (int i = 0; i < n; ++i) {
      bench_support::FillSampleContact(buffer.get(), random, i);
      book.Store().AddRecord(buffer.get());
    }
    book.Save();
    book.WaitForSave();
  }
  return path;
}

std::int64_t SizeOf(const std::string& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = BookOf(static_cast<int>(state.range(0)));
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(path));
}

// The physical floor of a load (bench_support::LoadFloorSeconds).
void BM_LoadFloor(benchmark::State& state) {
  const std::string& path = BookOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const double seconds = bench_support::LoadFloorSeconds(path);
    if (seconds < 0) {
      state.SkipWithError("the file was not read");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(path));
}

void BM_Load(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  for (auto _ : state) {
    books::RecordingBookWindow window;
    auto book = std::make_unique<books::CBookFile>(path);
    book->Open(&window);
    book->Workers().JoinAll();
    state.PauseTiming();  // checking and freeing the records is not part of the load
    if (window.RowCount() != static_cast<std::uint32_t>(n)) state.SkipWithError("rows missing");
    book.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(path));
  state.counters["records"] = n;
}

// The store's part of a load alone: the records read into a store in the
// loader's batches under its lock, without index rows or a window.
void BM_LoadRecords(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  for (auto _ : state) {
    auto store = std::make_unique<books::RecordStore>();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    lseek(fd, books::BookHeader::kSize, SEEK_SET);
    books::FileByteReader reader(fd);
    std::uint32_t records = 0;
    for (bool more = true; more;) {
      std::unique_lock lock(store->Mutex());
      store->BeginFileRecords(reader, 1024);
      for (int i = 0; i < 1024 && more; ++i) {
        std::uint32_t consumed = 0;
        more = store->ReadFileRecord(books::kFileKindQ73, &consumed) != 0;
        records += more ? 1 : 0;
      }
      store->EndFileRecords();
    }
    close(fd);
    state.PauseTiming();
    if (records != static_cast<std::uint32_t>(n)) state.SkipWithError("records missing");
    store.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(path));
}

void BM_PlainWrite(benchmark::State& state) {
  const std::string& path = BookOf(static_cast<int>(state.range(0)));
  const std::int64_t size = SizeOf(path);
  const std::string target = Folder() + "/plain.out";
  std::vector<char> buffer(1 << 20, 'x');
  for (auto _ : state) {
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::int64_t left = size; left > 0;) {
      const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 20));
      left -= write(fd, buffer.data(), chunk);
    }
    fsync(fd);
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_Save(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  books::CBookFile book(path);
  books::RecordingBookWindow window(false);
  book.Open(&window);
  book.Workers().JoinAll();
  for (auto _ : state) {
    if (book.Save() != books::SaveStart::Started || !book.WaitForSave()) {
      state.SkipWithError("save failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(path));
}

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A command bus whose posted calls wait in a queue until the benchmark's
// "user-interface" thread runs them, each with the time it was posted.
class QueuedCommandBus final : public platform::CommandBus {
 public:
  void Post(std::function<void()> call) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({Clock::now(), std::move(call)});
  }
  void Send(std::function<void()> call) override {
    std::promise<void> ran;
    Post([&] {
      call();
      ran.set_value();
    });
    ran.get_future().wait();
  }
  // Runs the calls queued so far; adds each one's wait to delays.
  void RunPosted(std::vector<double>* delays) {
    std::deque<std::pair<Clock::time_point, std::function<void()>>> calls;
    {
      std::lock_guard lock(mutex_);
      calls.swap(calls_);
    }
    for (auto& [posted, call] : calls) {
      delays->push_back(MillisecondsBetween(posted, Clock::now()));
      call();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::pair<Clock::time_point, std::function<void()>>> calls_;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

// While the loader fills a book of 1,000,000 records, the thread that opened
// it acts as the user-interface thread: it runs the loader's posted window
// calls and, about once a millisecond, takes the store's shared lock and
// reads a screen of cells (40 rows of 8 fields), as painting the index does.
// Counters: its waits for the lock and the posted calls' waits, in ms.
void BM_UiWaitDuringLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  std::vector<double> lockWaits;
  std::vector<double> postDelays;
  for (auto _ : state) {
    QueuedCommandBus bus;
    const platform::ScopedCommandBus scopedBus(bus);
    books::RecordingBookWindow window(false);
    auto book = std::make_unique<books::CBookFile>(path);
    book->Open(&window);
    books::RecordStore& store = book->Store();
    std::size_t cellBytes = 0;
    while (book->IsLoading() || book->Workers().RunningCount() > 0) {
      bus.RunPosted(&postDelays);
      const Clock::time_point asked = Clock::now();
      {
        std::shared_lock lock(store.Mutex());
        lockWaits.push_back(MillisecondsBetween(asked, Clock::now()));
        books::ChainCursor cursor(store, store.Head());
        for (int row = 0; row < 40 && cursor.Position() != 0; ++row, cursor.Advance()) {
          for (int field = 1; field <= 8; ++field)
            cellBytes += store.FieldText(cursor.Position(), field).size();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    book->Workers().JoinAll();
    bus.RunPosted(&postDelays);
    benchmark::DoNotOptimize(cellBytes);
    state.PauseTiming();
    if (window.RowCount() != static_cast<std::uint32_t>(n)) state.SkipWithError("rows missing");
    book.reset();
    state.ResumeTiming();
  }
  state.counters["lock_wait_max_ms"] = *std::max_element(lockWaits.begin(), lockWaits.end());
  state.counters["lock_wait_p99_ms"] = Percentile(lockWaits, 0.99);
  state.counters["lock_reads"] = static_cast<double>(lockWaits.size());
  state.counters["posted_wait_max_ms"] = *std::max_element(postDelays.begin(), postDelays.end());
  state.counters["posted_wait_p99_ms"] = Percentile(postDelays, 0.99);
}

#define BOOK_SIZES Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_PlainRead)->BOOK_SIZES;
BENCHMARK(BM_LoadFloor)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_Load)->BOOK_SIZES;
BENCHMARK(BM_LoadRecords)->BOOK_SIZES;
BENCHMARK(BM_PlainWrite)->BOOK_SIZES;
BENCHMARK(BM_Save)->BOOK_SIZES;
BENCHMARK(BM_UiWaitDuringLoad)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
