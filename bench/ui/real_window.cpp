// The real window with a big book: the program's main frame, the book's view
// with its QTreeView and model, on the offscreen platform. While a book of
// generated records loads, and while a column click sorts it, a 1 ms timer on
// the user-interface thread records the gaps between its runs: the longest
// and the 99th percentile are how long the window stood still. Beside them:
// the load against a read() of the same file into fresh memory, measured in
// the same run (bench_support::LoadFloorSeconds), and the whole process's peak memory after the load against
// the packed records and the empty program's own footprint.
//
// BM_RealWindowFirstOpen is a user's first open: a fresh process for every
// load, the first window of its kind, the real question box. The load and
// sort benchmarks run in one process: their loads are later opens in a
// running program, whose pools hand the records pages already in place and
// whose first window was built before (a small book opened first).
//
// Run with --corvella_write_book=PATH,N to write a generated book of N
// records and exit (for trying the program by hand).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/CorvellaApp.h"
#include "app/BookImportRows.h"
#include "app/ViewConfigBook.h"
#include "books/ui/BookCommands.h"
#include "config/ChangeRun.h"
#include "config/SearchRun.h"
#include "config/TextEngine.h"
#include "config/VerifyRun.h"
#include "postal/PostalDatabase.h"
#include "bench/support/ImportOrder.h"
#include "bench/support/LoadFloor.h"
#include "bench/support/SampleRecords.h"
#include "bench/support/ScratchFolder.h"
#include "books/BookFile.h"
#include "books/BookHeader.h"
#include "books/RecordingBookWindow.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/QtMessageBoxService.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const std::string& Folder() {
  return bench_support::ScratchFolder("/tmp/corvella-bench-window-");
}

// A book of n generated contacts at path.
void WriteBook(const std::string& path, int n) {
  books::CBookFile book(path);
  books::RecordingBookWindow window(false);
  // Saved with empty rectangles: the book opens in maximised windows.
  window.SetChildScreenRect({});
  window.SetMainWindowRect({});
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

const std::string& BookOf(int n) {
  static std::map<int, std::string> paths;
  std::string& path = paths[n];
  if (path.empty()) {
    path = Folder() + "/book" + std::to_string(n) + ".ZQ";
    WriteBook(path, n);
  }
  return path;
}

std::int64_t FileSize(const std::string& path) {
  return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                   values.end());
  return values[middle];
}

// The application with its main frame, as the program starts without books.
struct Program {
  Program() {
    platform::SetProgramDirectoryForTesting(Folder());
    boxes.SetDefaultAnswer(platform::IDNO);  // build the index of big books
    CCorvellaApp::Options options;
    options.recentFileProfile = Folder() + "/Corvella.ini";
    app = std::make_unique<CCorvellaApp>(options);
    app->InitInstance({});
    QApplication::processEvents();
  }
  ~Program() {
    app->Documents()->CloseAllDocuments();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  std::unique_ptr<CCorvellaApp> app;
};

// Opens the book and waits until all n rows are in its list; shownAt, when
// given, is when they went in.
CCorvellaDoc* OpenBook(Program& program, const std::string& path, int n,
                       Clock::time_point* shownAt = nullptr);
void CloseBook(Program& program, CCorvellaDoc* book);

// The program, once it has shown a small book (the first window of a kind
// costs what later ones do not).
Program& TheProgram() {
  static Program* program = [] {
    auto* made = new Program;  // ends with the process
    const std::string path = Folder() + "/warm.ZQ";
    WriteBook(path, 100);
    if (CCorvellaDoc* book = OpenBook(*made, path, 100)) CloseBook(*made, book);
    return made;
  }();
  return *program;
}

// Gaps between runs of a 1 ms timer on the user-interface thread.
class GapRecorder {
 public:
  GapRecorder() {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    last_ = Clock::now();
    timer_.start();
  }
  void Stop() {
    Tick();
    timer_.stop();
  }
  std::vector<double>& Gaps() { return gaps_; }

 private:
  void Tick() {
    const Clock::time_point now = Clock::now();
    gaps_.push_back(Milliseconds(now - last_));
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_;
  std::vector<double> gaps_;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

void ReportGaps(benchmark::State& state, const std::vector<double>& gaps) {
  state.counters["longest_gap_ms"] = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
  state.counters["p99_gap_ms"] = Percentile(gaps, 0.99);
}

// Runs the event loop until done() holds, checking it after every event the
// loop handles; false after two minutes. The loop sleeps while nothing comes,
// as the program's own does: polling it would take a core from the workers.
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer wake;  // so that the time limit is seen when nothing else happens
  wake.start(100);
  while (!done()) {
    if (elapsed.elapsed() > 120000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop until all n rows of the book are in its list; false
// after two minutes. shownAt, when given, is when they went in: noted when
// the rows go into the model as well as after each turn of the event loop,
// as a turn can go on to lay out and paint the list.
bool WaitForRows(CCorvellaDoc& book, int n, Clock::time_point* shownAt) {
  CCorvellaView* view = book.GetBookView();
  if (view == nullptr) return false;
  books::ui::IndexModel* model = view->Model();
  std::optional<Clock::time_point> in;
  const auto check = [&] {
    if (!in && !book.BookFile()->IsLoading() && !model->Busy() && model->rowCount() == n)
      in = Clock::now();
    return in.has_value();
  };
  const QMetaObject::Connection connection =
      QObject::connect(model, &books::ui::IndexModel::rowsReset, check);
  const bool shown = RunUntil(check);
  QObject::disconnect(connection);
  if (shown && shownAt != nullptr) *shownAt = *in;
  return shown;
}

CCorvellaDoc* OpenBook(Program& program, const std::string& path, int n,
                       Clock::time_point* shownAt) {
  auto* book = dynamic_cast<CCorvellaDoc*>(
      program.app->Documents()->OpenDocumentFile(platform::ui::FromAnsi(path)));
  return book != nullptr && WaitForRows(*book, n, shownAt) ? book : nullptr;
}

void CloseBook(Program& program, CCorvellaDoc* book) {
  program.app->Documents()->Close(book);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Each load is set against the floor measured just before it, with the file
// in the page cache for both (read by the load or floor before); the median
// of those ratios is reported, so that one run slowed by the machine (for
// either part) neither makes nor spoils the figure.
void BM_RealWindowLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  Program& program = TheProgram();
  bench_support::LoadFloorSeconds(path);  // the file in the page cache
  std::vector<double> gaps, shown, floors, ratios;
  for (auto _ : state) {
    const double floor = 1000 * bench_support::LoadFloorSeconds(path);
    GapRecorder recorder;
    recorder.Start();
    const Clock::time_point start = Clock::now();
    Clock::time_point shownAt;
    CCorvellaDoc* book = OpenBook(program, path, n, &shownAt);
    const double ms = Milliseconds(shownAt - start);
    recorder.Stop();
    if (book == nullptr || floor <= 0) {
      state.SkipWithError(book == nullptr ? "the rows were not shown" : "the file was not read");
      return;
    }
    shown.push_back(ms);
    floors.push_back(floor);
    ratios.push_back(ms / floor);
    gaps.insert(gaps.end(), recorder.Gaps().begin(), recorder.Gaps().end());
    state.PauseTiming();
    CloseBook(program, book);
    state.ResumeTiming();
  }
  ReportGaps(state, gaps);
  state.counters["rows_shown_ms"] = Median(shown);
  state.counters["floor_ms"] = Median(floors);
  state.counters["load_vs_floor"] = Median(ratios);
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// Clicks a column's header as the user does and waits for the order.
void SortByClicking(benchmark::State& state, int column) {
  const int n = static_cast<int>(state.range(0));
  Program& program = TheProgram();
  CCorvellaDoc* book = OpenBook(program, BookOf(n), n);
  if (book == nullptr) {
    state.SkipWithError("the book did not open");
    return;
  }
  CCorvellaView* view = book->GetBookView();
  QHeaderView* header = view->List()->header();
  std::vector<double> gaps, sorted, clicks;
  for (auto _ : state) {
    bool done = false;
    const auto connection =
        QObject::connect(view->Model(), &books::ui::IndexModel::sorted, [&done] { done = true; });
    const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
    GapRecorder recorder;
    recorder.Start();
    const Clock::time_point start = Clock::now();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    clicks.push_back(Milliseconds(Clock::now() - start));
    const bool ok = RunUntil([&] { return done; });
    sorted.push_back(Milliseconds(Clock::now() - start));
    recorder.Stop();
    QObject::disconnect(connection);
    if (!ok) {
      state.SkipWithError("the sort did not end");
      break;
    }
    gaps.insert(gaps.end(), recorder.Gaps().begin(), recorder.Gaps().end());
  }
  ReportGaps(state, gaps);
  state.counters["rows_shown_ms"] = *std::min_element(sorted.begin(), sorted.end());
  // How long the click itself held the thread (starting the sort).
  state.counters["click_ms"] = *std::max_element(clicks.begin(), clicks.end());
  CloseBook(program, book);
}

// Column 0 shows Last (text), column 6 Last Update (date stamps).
void BM_RealWindowSortText(benchmark::State& state) {
  SortByClicking(state, 0);
}

void BM_RealWindowSortDate(benchmark::State& state) {
  SortByClicking(state, 6);
}

// Runs this program again with one argument, its standard output into
// output; false when it could not be run or did not end with 0.
bool RunSelf(const std::string& argument, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string copy = argument;
  char* argv[] = {self.data(), copy.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  const bool ran = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0 &&
                   ::waitpid(pid, &status, 0) >= 0 && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ran;
}

std::int64_t PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  }
  return 0;
}

// In a process of its own (so that nothing measured before counts): the
// empty program's peak, then the peak after loading the book. Prints both.
int MeasurePeak(const std::string& path, int n) {
  Program& program = TheProgram();
  const std::int64_t empty = PeakResidentKb();
  if (OpenBook(program, path, n) == nullptr) return 1;
  std::printf("%lld %lld\n", static_cast<long long>(empty),
              static_cast<long long>(PeakResidentKb()));
  return 0;
}

void BM_RealWindowPeakMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  const std::string output = Folder() + "/peak.out";
  std::int64_t empty = 0, loaded = 0;
  for (auto _ : state) {
    if (!RunSelf("--corvella_measure_peak=" + path + "," + std::to_string(n), output)) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    std::ifstream in(output);
    in >> empty >> loaded;
  }
  // The packed records: the file less its header.
  const double packed = static_cast<double>(FileSize(path) - books::BookHeader::kSize);
  state.counters["empty_peak_mb"] = static_cast<double>(empty) / 1024;
  state.counters["loaded_peak_mb"] = static_cast<double>(loaded) / 1024;
  state.counters["packed_mb"] = packed / (1024 * 1024);
  state.counters["peak_over_packed"] = (static_cast<double>(loaded - empty) * 1024) / packed;
}

// In a process of its own: the empty program's peak, the peak after loading
// the book, and the peak after a click on the Last column's header has
// sorted it (as the user's first sort of the book), with the longest gap of
// the user-interface thread from the click until the order was in. Prints
// the four.
int MeasurePeakAfterSort(const std::string& path, int n) {
  Program& program = TheProgram();
  const std::int64_t empty = PeakResidentKb();
  CCorvellaDoc* book = OpenBook(program, path, n);
  if (book == nullptr) return 1;
  const std::int64_t loaded = PeakResidentKb();
  CCorvellaView* view = book->GetBookView();
  QHeaderView* header = view->List()->header();
  bool done = false;
  QObject::connect(view->Model(), &books::ui::IndexModel::sorted, [&done] { done = true; });
  GapRecorder recorder;
  recorder.Start();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
  if (!RunUntil([&] { return done; })) return 1;
  recorder.Stop();
  const std::vector<double>& gaps = recorder.Gaps();
  std::printf("%lld %lld %lld %f\n", static_cast<long long>(empty),
              static_cast<long long>(loaded), static_cast<long long>(PeakResidentKb()),
              gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
  return 0;
}

// The whole process's peak through a load and the first column sort, in a
// fresh process, against the packed records (as BM_RealWindowPeakMemory).
// Left out: the memory the list's painting takes on a real screen (the
// platform is offscreen) and later sorts, whose peaks are no higher.
void BM_RealWindowPeakAfterSort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  const std::string output = Folder() + "/peak-sort.out";
  std::int64_t empty = 0, loaded = 0, sorted = 0;
  double gap = 0;
  for (auto _ : state) {
    if (!RunSelf("--corvella_measure_peak_after_sort=" + path + "," + std::to_string(n), output)) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    std::ifstream in(output);
    in >> empty >> loaded >> sorted >> gap;
  }
  const double packed = static_cast<double>(FileSize(path) - books::BookHeader::kSize);
  state.counters["loaded_peak_mb"] = static_cast<double>(loaded) / 1024;
  state.counters["sorted_peak_mb"] = static_cast<double>(sorted) / 1024;
  state.counters["loaded_over_packed"] = (static_cast<double>(loaded - empty) * 1024) / packed;
  state.counters["peak_over_packed"] = (static_cast<double>(sorted - empty) * 1024) / packed;
  state.counters["longest_gap_ms"] = gap;
}

// A user's first open, in a process of its own: the program starts with no
// book, the floor is read into fresh memory, then the book is opened through
// the document manager as File > Open does. A big book's question is the
// real message box, answered No (build the index) by a click on its button
// within a millisecond of its showing (which stays in the figure). Prints the floor, the time until all rows were in the list, and the
// longest gap of the user-interface thread.
// Left out: the start of the process and of the main frame, and the file
// dialog (the path is given).
int MeasureFirstOpen(const std::string& path, int n) {
  platform::SetProgramDirectoryForTesting(Folder());
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  platform::ui::QtMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  CCorvellaApp::Options options;
  options.recentFileProfile = Folder() + "/Corvella.ini";
  auto app = std::make_unique<CCorvellaApp>(options);
  app->InitInstance({});
  QApplication::processEvents();

  const double floor = 1000 * bench_support::LoadFloorSeconds(path);
  QTimer answer;  // watches for the question and clicks No as a user would
  answer.setInterval(1);
  QObject::connect(&answer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->isVisible() && box->button(QMessageBox::No) != nullptr)
      QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  });
  answer.start();
  GapRecorder recorder;
  recorder.Start();
  const Clock::time_point start = Clock::now();
  Clock::time_point shownAt;
  auto* book = dynamic_cast<CCorvellaDoc*>(
      app->Documents()->OpenDocumentFile(platform::ui::FromAnsi(path)));
  if (book == nullptr || !WaitForRows(*book, n, &shownAt)) return 1;
  recorder.Stop();
  answer.stop();
  const std::vector<double>& gaps = recorder.Gaps();
  std::printf("%f %f %f\n", floor, Milliseconds(shownAt - start),
              gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
  std::fflush(stdout);
  app->Documents()->CloseAllDocuments();
  app.reset();
  return 0;
}

std::int64_t ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// In a process of its own: the book opened and closed cycles times, as a
// user opens and closes it through the window. Prints the resident memory
// after the first close, after the warmUp-th and after the last.
int MeasureOpenClose(const std::string& path, int n, int cycles, int warmUp) {
  Program& program = TheProgram();
  std::int64_t afterFirst = 0, warm = 0;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    CCorvellaDoc* book = OpenBook(program, path, n);
    if (book == nullptr) return 1;
    CloseBook(program, book);
    if (cycle == 1) afterFirst = ResidentKb();
    if (cycle == warmUp) warm = ResidentKb();
  }
  std::printf("%lld %lld %lld\n", static_cast<long long>(afterFirst),
              static_cast<long long>(warm), static_cast<long long>(ResidentKb()));
  return 0;
}

constexpr int kOpenCloseCycles = 50;
constexpr int kOpenCloseWarmUp = 10;

// Memory that a closed book leaves behind: a fresh process opens and closes
// a book of 200,000 records 50 times. growth_per_cycle_kb is the resident
// memory gained from the 10th close to the 50th, over those cycles, once the
// allocator's and the store's pools and Qt's caches of the window's pictures
// (bounded by Qt) have warmed up; from_first_close_kb the same from the first
// close. Left out: memory the system took back from the pools under pressure.
void BM_RealWindowOpenCloseGrowth(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  const std::string output = Folder() + "/open-close.out";
  std::int64_t first = 0, warm = 0, last = 0;
  for (auto _ : state) {
    if (!RunSelf("--corvella_measure_open_close=" + path + "," + std::to_string(n), output)) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    std::ifstream in(output);
    in >> first >> warm >> last;
  }
  state.counters["after_first_close_mb"] = static_cast<double>(first) / 1024;
  state.counters["after_last_close_mb"] = static_cast<double>(last) / 1024;
  state.counters["from_first_close_kb"] =
      static_cast<double>(last - first) / (kOpenCloseCycles - 1);
  state.counters["growth_per_cycle_kb"] =
      static_cast<double>(last - warm) / (kOpenCloseCycles - kOpenCloseWarmUp);
}

// Each iteration a fresh process: the store's page pool, the allocator and
// the first window of a kind all start as a user's first open finds them.
// The file is in the page cache (read once before); load_vs_floor is the
// median over the runs of the rows-shown time against the floor measured in
// the same process just before.
void BM_RealWindowFirstOpen(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  const std::string output = Folder() + "/first-open.out";
  bench_support::LoadFloorSeconds(path);
  std::vector<double> floors, shown, ratios, gaps;
  for (auto _ : state) {
    if (!RunSelf("--corvella_measure_first_open=" + path + "," + std::to_string(n), output)) {
      state.SkipWithError("the measuring process failed");
      return;
    }
    double floor = 0, ms = 0, gap = 0;
    std::ifstream in(output);
    in >> floor >> ms >> gap;
    floors.push_back(floor);
    shown.push_back(ms);
    ratios.push_back(floor > 0 ? ms / floor : 0);
    gaps.push_back(gap);
  }
  state.counters["floor_ms"] = Median(floors);
  state.counters["rows_shown_ms"] = Median(shown);
  state.counters["load_vs_floor"] = Median(ratios);
  state.counters["longest_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// A job over a whole book, started as its page or command starts it, with
// the window's rows and progress strip taking what it posts: how long the
// user-interface thread stood still while it ran, and how long it took. Each
// iteration opens the book afresh (not timed) so that every job starts from
// the same records. Left out: the dialog that asks for the job.
// prepare, when given, runs first, outside the figures.
void MeasureBookJob(benchmark::State& state,
                    const std::function<void(CCorvellaDoc&, CViewConfigBook&)>& start,
                    const std::function<void(CCorvellaDoc&)>& prepare = {}) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = BookOf(n);
  Program& program = TheProgram();
  std::vector<double> gaps, took;
  for (auto _ : state) {
    state.PauseTiming();
    CCorvellaDoc* book = OpenBook(program, path, n);
    if (book == nullptr) {
      state.SkipWithError("the book did not open");
      return;
    }
    // As the application's own, it goes before its view: what the job still
    // has queued then finds no window.
    auto target = std::make_unique<CViewConfigBook>(
        *book->GetBookView(), [] { return platform::ui::kMainWindowHandle; });
    if (prepare) prepare(*book);
    state.ResumeTiming();
    GapRecorder recorder;
    recorder.Start();
    const Clock::time_point begin = Clock::now();
    start(*book, *target);
    books::ui::IndexModel* model = book->GetBookView()->Model();
    const bool ended = RunUntil([&] {
      return book->BookFile()->Workers().RunningCount() == 0 && !model->Busy();
    });
    // What the job posted last runs after its worker ends; then the list
    // paints what the job left, as the window does next.
    QCoreApplication::processEvents();
    book->GetBookView()->List()->viewport()->repaint();
    took.push_back(Milliseconds(Clock::now() - begin));
    recorder.Stop();
    state.PauseTiming();
    book->SetModified(false);  // closing asks nothing
    target.reset();
    CloseBook(program, book);
    state.ResumeTiming();
    if (!ended) {
      state.SkipWithError("the job did not end");
      return;
    }
    gaps.insert(gaps.end(), recorder.Gaps().begin(), recorder.Gaps().end());
  }
  ReportGaps(state, gaps);
  state.counters["job_ms"] = Median(took);
}

config::FieldTable OneField(int k) {
  config::FieldTable fields = config::EmptyFieldTable();
  fields[k] = k;
  return fields;
}

// Every record's State "CA" becomes "NV": a million records replaced.
void BM_RealWindowBulkChange(benchmark::State& state) {
  MeasureBookJob(state, [](CCorvellaDoc& book, CViewConfigBook& target) {
    config::ChangeOptions options;
    options.findText = "CA";
    options.replacement = "NV";
    options.confirm = false;
    options.fields = OneField(9);
    config::StartChange(*book.BookFile(), target.RunLink(), options);
  });
}

// Every field of every record searched for a text each record holds in its
// e-mail address: the index takes back all the rows.
void BM_RealWindowSearchAllFields(benchmark::State& state) {
  MeasureBookJob(state, [](CCorvellaDoc& book, CViewConfigBook& target) {
    config::SearchOptions options;
    options.text = "example";
    for (int k = 0; k < books::kFieldCount; ++k) options.fields[k] = k;
    config::StartSearch(*book.BookFile(), target.RunLink(), options);
  });
}

// The records checked against the shipped postal codes, as the verification
// page's Verify File starts it (without the page: what it posts to the page
// goes nowhere).
void BM_RealWindowVerify(benchmark::State& state) {
  static postal::CPostalDatabase* database = [] {
    auto* made = new postal::CPostalDatabase;  // ends with the process
    // The build puts the shipped file beside the program, one folder over.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    made->Open((self.parent_path().parent_path() / "app" / "Postal.Codes").string());
    made->WaitForLoad();
    return made;
  }();
  MeasureBookJob(state, [](CCorvellaDoc& book, CViewConfigBook& target) {
    config::RunLinkPtr index = target.RunLink();
    index->window->ClearRows();
    config::VerifyJob job;
    job.store = &book.BookFile()->Store();
    job.fields = book.BookFile()->Fields();
    job.database = database;
    job.index = index;
    job.page = std::make_shared<config::VerifyLink>();
    job.boxOwner = platform::ui::kMainWindowHandle;
    book.BookFile()->Workers().Start(
        [job = std::move(job)](std::stop_token stop) { config::VerifyRecordsThread(job, stop); });
  });
}

// Every row selected with Ctrl+A in the list and copied (not timed), then
// pasted into the same book: a million records added.
void BM_RealWindowPaste(benchmark::State& state) {
  MeasureBookJob(
      state,
      [&state](CCorvellaDoc& book, CViewConfigBook&) {
        if (!book.GetBookView()->ExecuteCommand(books::ui::kIdEditPaste))
          state.SkipWithError("nothing to paste");
      },
      [](CCorvellaDoc& book) {
        CCorvellaView* view = book.GetBookView();
        QTest::keyClick(view->List(), Qt::Key_A, Qt::ControlModifier);
        view->ExecuteCommand(books::ui::kIdEditCopy);
      });
}

// The book's records exported once as delimited text, for importing.
const std::string& TextOf(int n) {
  static std::map<int, std::string> paths;
  std::string& path = paths[n];
  if (path.empty()) {
    path = Folder() + "/book" + std::to_string(n) + ".txt";
    books::CBookFile book(BookOf(n));
    books::RecordingBookWindow window(false);
    book.Open(&window);
    book.Workers().JoinAll();
    config::TextEngine engine;
    engine.PrepareRun();
    engine.ExportFile(path, book.Store(), bench_support::ImportOrder());
  }
  return path;
}

// The text of a million records imported into the open book of a million,
// as the import sheet's OK runs it: on a worker of the book, the index's
// redrawing off meanwhile, each record's row handed to the view (selected).
// Left out: the sheet and its field-order dialog.
void BM_RealWindowImport(benchmark::State& state) {
  const std::string& text = TextOf(static_cast<int>(state.range(0)));
  auto engine = std::make_shared<config::TextEngine>();
  std::shared_ptr<CBookImportRows> rows;
  MeasureBookJob(state, [&](CCorvellaDoc& book, CViewConfigBook&) {
    CCorvellaView* view = book.GetBookView();
    rows = std::make_shared<CBookImportRows>(*view);
    view->SetRedraw(false);
    books::CBookFile* file = book.BookFile();
    engine->PrepareRun();
    file->Workers().Start([engine, rows, file, view = QPointer<CCorvellaView>(view),
                           &text](std::stop_token) {
      engine->ImportFile(text, bench_support::ImportOrder(), file->Store(), file->Fields(), rows.get());
      platform::GetCommandBus().Post([view] {
        if (view != nullptr) view->SetRedraw(true);
      });
    });
  });
}

#define BOOK_SIZES Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_RealWindowPeakMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealWindowPeakAfterSort)->Arg(1000000)->Arg(4000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealWindowOpenCloseGrowth)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealWindowFirstOpen)->Arg(12)->Arg(100000)->Arg(1000000)->Arg(4000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealWindowLoad)->BOOK_SIZES->Iterations(5);
BENCHMARK(BM_RealWindowBulkChange)->Arg(10000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealWindowSearchAllFields)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealWindowVerify)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealWindowImport)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealWindowPaste)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RealWindowSortText)->BOOK_SIZES->Iterations(3);
BENCHMARK(BM_RealWindowSortDate)->BOOK_SIZES->Iterations(3);

// "--name=PATH,N": the path and the count, or false.
bool ParseBookArgument(const char* argument, const char* name, std::string* path, int* n) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') return false;
  const std::string value = argument + length + 1;
  const std::size_t comma = value.rfind(',');
  if (comma == std::string::npos) return false;
  *path = value.substr(0, comma);
  *n = std::atoi(value.c_str() + comma + 1);
  return *n > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string path;
  int n = 0;
  if (argc == 2 && ParseBookArgument(argv[1], "--corvella_write_book", &path, &n)) {
    WriteBook(path, n);
    return 0;
  }
  QApplication application(argc, argv);
  if (argc == 2 && ParseBookArgument(argv[1], "--corvella_measure_peak", &path, &n))
    return MeasurePeak(path, n);
  if (argc == 2 && ParseBookArgument(argv[1], "--corvella_measure_peak_after_sort", &path, &n))
    return MeasurePeakAfterSort(path, n);
  if (argc == 2 && ParseBookArgument(argv[1], "--corvella_measure_first_open", &path, &n))
    return MeasureFirstOpen(path, n);
  if (argc == 2 && ParseBookArgument(argv[1], "--corvella_measure_open_close", &path, &n))
    return MeasureOpenClose(path, n, kOpenCloseCycles, kOpenCloseWarmUp);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
