// Import and export of delimited text at the scale of a large book: 1,000,000
// records, about 100 MB. Compared in the same run with a plain read of the
// file and with sqlite3's CSV import of it into an in-memory table
// (BM_Import's counter sqlite_over_import).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ImportOrder.h"
#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "config/TextEngine.h"
#include "config/TextRules.h"

// Everything here works on one generated text file, which a shared workspace writes on first use
// and deletes with its folder at exit. The import benchmark sends that file through the text
// engine into a new book each time, while the export benchmark fills one book from it and writes
// that book out repeatedly. The plain read, the sqlite3 run and the fields-only pass go over the
// same bytes, so their rates compare directly. The sqlite3 run leaves its mean in a global that
// the import benchmark reads, so it has to come first.
extern char** environ;

namespace {

// Also the count that the sqlite3, import and export runs are checked against.
constexpr int kRecords = 1000000;

using bench_support::ImportOrder;

// Owns the temporary folder and whatever the benchmarks put in it through File(), so one removal
// clears the input, the script and the outputs.
class Workspace {
 public:
  Workspace() {
    // mkdtemp writes the final name over the six X's, so it needs a writable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvella-bench-XXXXXX");
    dir_ = ::mkdtemp(pattern.data());
    input_ = (dir_ / "records.txt").string();
    WriteInput();
  }
  ~Workspace() {
    // With an error_code, a failed removal is reported there and not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& input() const { return input_; }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  std::size_t inputBytes() const { return inputBytes_; }

 private:
  void WriteInput() {
    // The names mix capitals, lower case, spaces, an apostrophe and a hyphen. Last and first names
    // share the index i % 5 and so always pair up, while cities turn over every 4: record 7 is
    // "van der Berg7", "Li", Acme Widgets 7 Ltd, 8 High Street, Oslo.
    static const char* lasts[] = {"SMITH", "O'NEIL", "van der Berg", "Nguyen", "MULLER"};
    static const char* firsts[] = {"JOHN", "mary ann", "Li", "Jean-Luc", "ZOE"};
    static const char* cities[] = {"Springfield", "NEW YORK", "san francisco", "Oslo"};
    std::FILE* f = std::fopen(input_.c_str(), "wb");
    char line[512];
    for (int i = 0; i < kRecords; ++i) {
      // Nine fields in the sequence ImportOrder() expects, ending in CR LF. snprintf returns the
      // full length even when it truncates, and fwrite trusts that value, so a longer format must
      // still fit in line; the present lines stay under 200 characters.
      int n = std::snprintf(line, sizeof line,
                            "\"%s%d\",\"%s\",Acme Widgets %d Ltd,%d High Street,%s,IL,%05d,"
                            "(555) 010-%04d,user%d@example.com\r\n",
                            lasts[i % 5], i, firsts[i % 5], i % 977, i % 9000 + 1, cities[i % 4],
                            i % 99999, i % 10000, i);
      std::fwrite(line, 1, static_cast<std::size_t>(n), f);
      inputBytes_ += static_cast<std::size_t>(n);
    }
    // Written back and read once before any timing starts: whichever
    // benchmark runs first would otherwise pay alone for the write-back and
    // for the first reading of the fresh file's cached pages.
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
    std::vector<char> buffer(1 << 20);
    if (std::FILE* in = std::fopen(input_.c_str(), "rb")) {
      // A short read ends the loop, and by then the last partial chunk has been read as well.
      while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
      }
      std::fclose(in);
    }
  }

  std::filesystem::path dir_;
  std::string input_;
  std::size_t inputBytes_ = 0;
};

// Built on the first call, which each benchmark makes before its timed loop, so writing a file of
// this size stays out of the results.
Workspace& Files() {
  static Workspace workspace;
  return workspace;
}

class CountingRows : public config::ImportRowSink {
 public:
  // Takes only the size of the text, so nothing has to outlive the call.
  void InsertRow(std::string_view text, books::RecordId, bool) override {
    bytes += text.size();
    ++rows;
  }
  std::size_t rows = 0, bytes = 0;
};

struct Book {
  Book() : store(&fields) { fields.SetDefaults(); }
  // Must stay declared before store, whose constructor is given its address; it is then also
  // destroyed after store.
  books::BookFields fields;
  books::RecordStore store;
};

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = Files().input();
  std::vector<unsigned char> buffer(1 << 20);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t sum = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
      // Adding up the bytes makes the loop load each one, and DoNotOptimize below keeps the sum
      // from being dropped.
      for (ssize_t i = 0; i < n; ++i) sum += buffer[static_cast<std::size_t>(i)];
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().inputBytes()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// sqlite3's command-line tool as a child process: .import of the same file
// into an in-memory table with one column per field. It runs before
// BM_Import, which reports its own time against this one's mean.
double sqliteMilliseconds = 0;

void BM_Sqlite3CsvImport(benchmark::State& state) {
  const char* sqlite = "/usr/bin/sqlite3";
  if (::access(sqlite, X_OK) != 0) {
    state.SkipWithError("sqlite3 is not installed; comparison skipped");
    return;
  }
  std::string script = Files().File("import.sql");
  std::string output = Files().File("sqlite.out");
  if (std::FILE* f = std::fopen(script.c_str(), "w")) {
    // The table is created first because .import into a missing table would take the first line as
    // column names, leaving the count one short.
    std::fprintf(f,
                 "CREATE TABLE t(c1,c2,c3,c4,c5,c6,c7,c8,c9);\n.mode csv\n"
                 ".import '%s' t\nSELECT count(*) FROM t;\n",
                 Files().input().c_str());
    std::fclose(f);
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The script becomes the child's standard input and the count its standard output; O_TRUNC
    // leaves just the latest run's count to check.
    posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    char* argv[] = {const_cast<char*>(sqlite), const_cast<char*>(":memory:"), nullptr};
    pid_t pid;
    int status = 0;
    // posix_spawn returns an error number, not -1. Waiting for the child puts its whole life, from
    // start to exit, inside the measured time.
    if (posix_spawn(&pid, sqlite, &actions, nullptr, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("sqlite3 failed");
    }
    posix_spawn_file_actions_destroy(&actions);
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::FILE* f = std::fopen(output.c_str(), "r");
  long rows = 0;
  if (f == nullptr || std::fscanf(f, "%ld", &rows) != 1 || rows != kRecords) {
    state.SkipWithError("sqlite3 did not import every row");
  }
  if (f) std::fclose(f);
  // Stays 0 unless the count was right, and BM_Import then leaves out its comparison. Two runs
  // totalling 3,000 ms store 1,500.
  if (rows == kRecords) sqliteMilliseconds = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().inputBytes()));
}
// Benchmarks run in the order they are registered, so this line belongs above BM_Import's.
BENCHMARK(BM_Sqlite3CsvImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// With BM_Sqlite3CsvImport run before it (not filtered out), reports
// sqlite_ms, that run's mean, and sqlite_over_import, its ratio to this
// import's mean time (the target is at least 3).
void BM_Import(benchmark::State& state) {
  const std::string& path = Files().input();  // the file is made before any timing
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Book>();
    config::TextEngine engine;
    CountingRows rows;
    state.ResumeTiming();
    // A clock of its own, since the ratio below needs the mean inside this function; it spans the
    // import alone, as the sqlite3 total spans the child process.
    const auto start = std::chrono::steady_clock::now();
    engine.PrepareRun();
    config::ImportResult result =
        engine.ImportFile(path, ImportOrder(), book->store, book->fields, &rows);
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (result.recordsAdded != kRecords) state.SkipWithError("records lost");
    state.PauseTiming();
    // Freeing a million records happens while timing is paused.
    book.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().inputBytes()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
  if (sqliteMilliseconds > 0 && total > 0) {
    state.counters["sqlite_ms"] = sqliteMilliseconds;
    // Above 1 means this import is faster: 1,500 ms against 1,200 ms over 3 iterations gives 1,500
    // / 400 = 3.75.
    state.counters["sqlite_over_import"] =
        sqliteMilliseconds / (total / static_cast<double>(state.iterations()));
  }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The importer's own share: the same fields read and cleaned up, without the
// record store.
void BM_ImportFieldsOnly(benchmark::State& state) {
  const config::FieldOrder& order = ImportOrder();
  const int entries = config::FieldOrderLength(order);
  // One byte longer than the limit passed to ReadCleanField; change the two together.
  char field[config::kImportFieldMaximum + 1];
  const std::string& path = Files().input();
  for (auto _ : state) {
    config::TextInput input;
    input.Open(path);
    config::TextFieldReader reader;
    std::size_t total = 0;
    while (!reader.EndOfFile()) {
      // One pass reads one record, with order[k] giving the delimiter that ends each field; the
      // end of the file is tested only between records.
      for (int k = 0; k < entries; ++k) {
        std::size_t cleaned = 0;
        int n =
            reader.ReadCleanField(field, input, config::kImportFieldMaximum, order[k], &cleaned);
        total += static_cast<std::size_t>(n) + cleaned;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Files().inputBytes()));
}
BENCHMARK(BM_ImportFieldsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Export(benchmark::State& state) {
  // Filled once and kept for the life of the process, so repeated calls of this function export
  // the same book without importing again.
  static Book* book = [] {
    auto* b = new Book;
    config::TextEngine engine;
    engine.PrepareRun();
    engine.ImportFile(Files().input(), ImportOrder(), b->store, b->fields, nullptr);
    return b;
  }();
  const std::string path = Files().File("export.txt");
  std::size_t bytes = 0;
  for (auto _ : state) {
    config::TextEngine engine;
    config::ExportResult result = engine.ExportFile(path, book->store, ImportOrder());
    if (!result.ok() || result.recordsWritten != kRecords)
      state.SkipWithError(result.error.c_str());
    state.PauseTiming();
    // Throughput counts the bytes written, not the input's size, and the size lookup is kept out
    // of the timing.
    bytes += std::filesystem::file_size(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
