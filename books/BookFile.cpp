#include "books/BookFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "books/FileByteReader.h"
#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/CommandBus.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/WindowPlacement.h"
#include "resources/StringTable.h"

namespace books {

namespace {

constexpr const char* kInvalidFormat = "Invalid file format being opened.";
constexpr const char* kErrorOpening = "Error opening file.";
constexpr const char* kErrorReading = "Error reading file.";
constexpr const char* kErrorSaving = "Error saving file.";
constexpr const char* kStillLoading =
    "%s\nis still loading: it can be saved once all its records are read.";
constexpr const char* kLargeBookQuestion =
    "%s\nis large bypassing building the index durning\nthe open process will save alot of "
    "time.\n\nDo you wish to bypass building the index ?\n\nyou will still be able to access "
    "the records, but to\nview them you will have to perform a search.";

// Records taken per hold of the store's lock, and bytes written per write().
constexpr int kLoadBatch = 1024;
constexpr const char* kSavingSuffix = " - saving";
constexpr std::size_t kSaveChunk = 1 << 20;

std::string Format(const char* format, const std::string& text) {
  const int n = std::snprintf(nullptr, 0, format, text.c_str());
  std::string out(static_cast<std::size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, format, text.c_str());
  return out;
}

void ShowError(platform::WindowHandle owner, const std::string& text) {
  platform::ShowMessageBox(owner, text, "", platform::MessageIcon::Error);
}

// Reads exactly n bytes unless the file ends first; -1 on an error.
std::ptrdiff_t ReadFully(int fd, std::uint8_t* destination, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd, destination + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::ptrdiff_t>(done);
}

bool StartsWith(const std::uint8_t* bytes, std::size_t size, std::string_view text) {
  return size >= text.size() && std::memcmp(bytes, text.data(), text.size()) == 0;
}

}  // namespace

struct CBookFile::SaveJob {
  platform::AtomicFileWriter writer;
  std::vector<std::uint8_t> header;
  std::string caption;  // the child frame's caption to put back
  // Set by the saver before it reports.
  bool ok = false;
  std::string error;
  // UI thread: the outcome has reached the window and the document.
  bool delivered = false;
};

CBookFile::CBookFile(std::string path) : path_(std::move(path)) {}

CBookFile::~CBookFile() {
  StopWorkers();
  link_->window = nullptr;
  link_->saveFinished = nullptr;
  CloseFile();
  store_.Clear();
  store_.DestroyHeap();
}

void CBookFile::CloseFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void CBookFile::PostToWindow(std::function<void(BookWindow&)> call) {
  platform::GetCommandBus().Post([link = link_, call = std::move(call)] {
    if (link->window != nullptr) call(*link->window);
  });
}

ListFont CBookFile::GetListFont() const {
  return {header_.fontHeight, header_.fontWeight,
          static_cast<std::uint8_t>(header_.pitchAndFamily & 0xFF), header_.FaceName()};
}

int CBookFile::FileKindOf(int fd) {
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) return kFileKindNoStatus;
  std::uint8_t first[8] = {};
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  const std::ptrdiff_t got = ReadFully(fd, first, sizeof first);
  ::lseek(fd, position < 0 ? 0 : position, SEEK_SET);
  const std::size_t size = got < 0 ? 0 : static_cast<std::size_t>(got);
  if (StartsWith(first, size, StringText(StringId::kSchedule).substr(0, 5))) {
    return kFileKindSchedule;
  }
  if (StartsWith(first, size, StringText(StringId::kBookMagicQ72).substr(0, 3))) {
    return kFileKindQ72;
  }
  if (StartsWith(first, size, StringText(StringId::kBookMagicQ73).substr(0, 3))) {
    return kFileKindQ73;
  }
  return kFileKindUnknown;
}

int CBookFile::GetFileKind() {
  return FileKindOf(fd_);
}

bool CBookFile::ReadOldHeader() {
  std::uint8_t bytes[BookHeader::kQ72Size];
  if (ReadFully(fd_, bytes, sizeof bytes) != static_cast<std::ptrdiff_t>(sizeof bytes)) {
    return false;
  }
  header_ = BookHeader::ReadQ72(bytes);
  return true;
}

void CBookFile::InsertColumns(BookWindow* view,
                              const std::array<ColumnEntry, kMaxColumns>& entries) {
  for (int position = 0; position < kMaxColumns; ++position) {
    const int field = FieldOfColumn(position + 1);
    if (field < 0) break;
    view->InsertColumn(position, GetFieldName(field), entries[position].width);
  }
}

void CBookFile::AddColumns(int n) {
  header_.columnCount = std::clamp(header_.columnCount + n, 0, kMaxColumns);
}

void CBookFile::InitNewBook(BookWindow* view) {
  view_ = view;
  link_->window = view;
  mainWindow_ = view->MainWindowHandle();
  header_ = BookHeader{};
  newBook_ = false;
  header_.fontHeight = -11;
  header_.fontWeight = 0;
  header_.pitchAndFamily = 18;
  header_.SetFaceName("Arial");
  view->SetListFont(GetListFont());
  header_.fields.SetDefaults();
  for (int position = 0; position < kDefaultColumnCount; ++position) {
    header_.columns[position].width = DefaultFieldLayout[FieldOfColumn(position + 1)].width;
  }
  header_.columnCount = kDefaultColumnCount;
  InsertColumns(view, header_.columns);
}

// Only the first book opened during start-up places the main window. A child
// rectangle that covers the whole client area was saved from a maximised
// frame: it opens maximised again; one that reaches past the client area is
// brought wholly into it.
void CBookFile::PlaceWindows(BookWindow* view) {
  if (!view->StartupFinished()) {
    if (header_.mainRect.right == 0) {
      view->MaximiseMainWindow();
    } else {
      view->PlaceMainWindow(header_.mainRect);
    }
    view->SetStartupFinished();
  }
  if (header_.childRect.IsEmpty()) {
    view->MaximiseChild();
    return;
  }
  const platform::Rect area = view->ClientAreaScreenRect();
  header_.childRect.Offset(-area.left, -area.top);
  const platform::Rect client{0, 0, area.Width(), area.Height()};
  const platform::ChildPlacement place = platform::PlaceStoredChild(header_.childRect, client);
  if (place.maximise) {
    view->MaximiseChild();
  } else {
    view->MoveChild(place.rect);
  }
}

bool CBookFile::OpenFailed() {
  CloseFile();
  ShowError(mainWindow_, kErrorOpening);
  // The book stays open and empty; a file that is there but could not be read
  // is guarded like a partly read one, so a save does not silently replace it.
  struct stat info {};
  if (::lstat(path_.c_str(), &info) == 0) {
    loadIncomplete_ = true;
    openedPath_ = path_;
  }
  return true;
}

bool CBookFile::Open(BookWindow* view) {
  view_ = view;
  link_->window = view;
  mainWindow_ = view->MainWindowHandle();
  CloseFile();
  fd_ = platform::OpenRegularFile(path_, O_RDONLY);
  if (fd_ < 0) return OpenFailed();
  const off_t length = ::lseek(fd_, 0, SEEK_END);
  if (length < 0) {
    return OpenFailed();
  }
  fileLength_ = static_cast<std::uint64_t>(length);
  if (fileLength_ == 0) {
    CloseFile();
    return false;
  }
  buildIndex_ = true;
  if (fileLength_ > kLargeBookBytes) {
    const int answer =
        platform::ShowMessageBox(view->ViewHandle(), Format(kLargeBookQuestion, path_), "Open",
                                 platform::MessageIcon::Question, platform::MessageButtons::YesNo);
    buildIndex_ = answer != platform::IDYES;
  }
  ::lseek(fd_, 0, SEEK_SET);
  fileKind_ = GetFileKind();
  // Only books of either layout with a whole header are read.
  const std::size_t headerSize =
      fileKind_ == kFileKindQ72 ? BookHeader::kQ72Size : BookHeader::kSize;
  if ((fileKind_ != kFileKindQ72 && fileKind_ != kFileKindQ73) || fileLength_ < headerSize) {
    CloseFile();
    ShowError(mainWindow_, kInvalidFormat);
    return false;
  }
  if (fileKind_ == kFileKindQ72) {
    if (!ReadOldHeader()) {
      return OpenFailed();
    }
  } else {
    std::uint8_t bytes[BookHeader::kSize];
    if (ReadFully(fd_, bytes, sizeof bytes) != static_cast<std::ptrdiff_t>(sizeof bytes)) {
      return OpenFailed();
    }
    header_ = BookHeader::Read(bytes);
  }

  loading_ = true;
  loadIncomplete_ = false;
  openedPath_ = path_;
  // The loader reads while the window is set up: it needs only the header
  // read above, and what it posts runs after this function's own calls.
  workers_.Start([this](std::stop_token stop) { BookLoaderThread(this, stop); });
  InsertColumns(view, header_.columns);
  PlaceWindows(view);
  view->SetListFont(GetListFont());
  if (buildIndex_) view->ExpectRows(static_cast<std::uint32_t>(fileLength_ / 100));
  view->SetRedraw(false);
  view->ProgressStart(static_cast<std::uint32_t>(fileLength_ / 8));
  return true;
}

void BookLoaderThread(CBookFile* book, std::stop_token stop) {
  RecordStore& store = book->store_;
  const int column1 = book->FieldOfColumn(1);
  const bool buildIndex = book->buildIndex_;
  book->PostToWindow([](BookWindow& window) { window.ProgressRedraw(); });
  // The caption is kept and changed on the UI thread, which owns the window.
  auto saved = std::make_shared<std::string>();
  book->PostToWindow([saved](BookWindow& window) {
    *saved = window.Caption().substr(0, 100);
    window.SetCaption(*saved + " - loading");
  });

  FileByteReader reader(book->fd_);
  std::uint64_t total = 0;
  StoreError error = StoreError::None;
  std::uint32_t skipped = 0;
  bool more = true;
  bool estimated = false;
  while (more && !stop.stop_requested()) {
    std::vector<IndexRow> rows;
    if (buildIndex) rows.reserve(kLoadBatch);
    {
      std::unique_lock lock(store.Mutex());
      // The file's bytes go straight into the store's blocks.
      store.BeginFileRecords(reader, kLoadBatch);
      for (int i = 0; i < kLoadBatch; ++i) {
        std::uint32_t consumed = 0;
        const RecordId id = store.ReadFileRecord(book->fileKind_, &consumed, &error);
        total += consumed;
        if (id == 0 && error == StoreError::BadImage) {
          // One damaged record: the next one follows it.
          ++skipped;
          continue;
        }
        if (id == 0) {
          more = false;
          break;
        }
        if (buildIndex) {
          // The row made in place, its text straight from the record's bytes.
          const std::string_view text =
              column1 >= 0 ? TextUpToZero(store.FieldText(id, column1)) : std::string_view();
          rows.push_back({text, id});
        }
      }
      store.EndFileRecords();
    }
    const auto position = static_cast<std::uint32_t>(total / 8);
    // The rows to come, from the file's length over the mean size of the
    // records read so far, and a little more, so that the index grows once.
    std::uint32_t reserve = 0;
    if (!estimated && !rows.empty() && more) {
      estimated = true;
      const std::uint64_t perRecord = std::max<std::uint64_t>(1, total / rows.size());
      const std::uint64_t expected = book->fileLength_ / perRecord;
      reserve = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(expected + expected / 32 + kLoadBatch, UINT32_MAX));
    }
    book->PostToWindow([rows = std::move(rows), position, reserve](BookWindow& window) mutable {
      if (reserve != 0) window.ReserveRows(reserve);
      if (!rows.empty()) window.InsertRows(std::move(rows));
      window.ProgressSetPosition(position);
    });
  }
  const bool damaged = skipped > 0 || (!more && error != StoreError::EndOfFile);
  if (damaged && !stop.stop_requested()) {
    // What the book holds is not the whole file: saving over it asks first.
    book->loadIncomplete_ = true;
    std::string text = kErrorReading;
    if (skipped > 0) text += "\n" + std::to_string(skipped) + " record(s) skipped.";
    platform::GetCommandBus().Post([owner = book->mainWindow_, text] { ShowError(owner, text); });
  }
  book->CloseFile();
  book->PostToWindow([saved](BookWindow& window) {
    window.SetCaption(*saved);
    window.SetRedraw(true);
    window.ProgressHide();
    window.SetStatusText(StringId::kRecordsIndexed, window.RowCount());
  });
  book->loading_ = false;
}

SaveStart CBookFile::Save() {
  if (loading_) {
    platform::ShowMessageBox(mainWindow_, Format(kStillLoading, path_), "",
                             platform::MessageIcon::Warning);
    return SaveStart::Busy;
  }
  AwaitSaveOutcome();
  auto job = std::make_shared<SaveJob>();
  if (!job->writer.Open(path_)) {
    ShowError(mainWindow_, std::string(kErrorSaving) + "\n" + job->writer.Error());
    return SaveStart::CannotCreate;
  }
  CSettings().SetDataDirectoryFromPath(path_);
  header_.SetMagic(StringText(StringId::kBookMagicQ73).substr(0, 3));
  if (view_ != nullptr) {
    const std::vector<int> widths = view_->ColumnWidths();
    for (int p = 0; p < header_.columnCount && p < static_cast<int>(widths.size()); ++p) {
      header_.columns[p].width = widths[p];
    }
    std::shared_lock lock(store_.Mutex());
    view_->ProgressStart(store_.RecordCount());
  }
  if (view_ != nullptr) {
    view_->RedrawNow();
    header_.childRect = view_->ChildScreenRect();
    header_.mainRect = view_->MainWindowRect();
    job->caption = view_->Caption();
    view_->SetCaption(job->caption + kSavingSuffix);
  }
  job->header.resize(BookHeader::kSize);
  header_.Write(job->header.data());
  {
    std::lock_guard lock(saveMutex_);
    saveRunning_ = true;
  }
  lastSave_ = job;
  workers_.Start([this, job](std::stop_token) { BookSaverThread(this, job); });
  return SaveStart::Started;
}

// Runs to the end even when asked to stop: the book waits for its save.
void BookSaverThread(CBookFile* book, std::shared_ptr<CBookFile::SaveJob> job) {
  RecordStore& store = book->store_;
  bool ok = job->writer.Write(
      std::string_view(reinterpret_cast<const char*>(job->header.data()), job->header.size()));
  std::string chunk;
  chunk.reserve(kSaveChunk + kRecordHeaderSize + kMaxDataLength);
  std::uint32_t written = 0;
  std::unique_ptr<ChainCursor> cursor;
  {
    std::unique_lock lock(store.Mutex());
    cursor = std::make_unique<ChainCursor>(store, store.Head());
  }
  bool more = true;
  while (ok && more) {
    chunk.clear();
    {
      std::unique_lock lock(store.Mutex());
      while (chunk.size() < kSaveChunk) {
        std::uint8_t* image = store.RecordData(cursor->Position());
        if (image == nullptr) {
          more = false;
          break;
        }
        const std::uint32_t n = RecordDataLength(image);
        SetImageDataLength(image, static_cast<std::uint16_t>(n));
        chunk.append(reinterpret_cast<const char*>(image), kRecordHeaderSize + n);
        cursor->Advance();
        ++written;
      }
    }
    ok = job->writer.Write(chunk);
    book->PostToWindow([written](BookWindow& window) { window.ProgressSetPosition(written); });
  }
  cursor.reset();
  ok = ok && job->writer.Commit();
  job->ok = ok;
  job->error = job->writer.Error();
  if (!ok) job->writer.Abandon();  // the temporary file goes before anyone hears of the failure
  platform::GetCommandBus().Post([link = book->link_, job, owner = book->mainWindow_] {
    CBookFile::DeliverSaveOutcome(link, *job, owner);
  });
  book->FinishSave(ok);
}

void CBookFile::DeliverSaveOutcome(const std::shared_ptr<Link>& link, SaveJob& job,
                                   platform::WindowHandle owner) {
  if (job.delivered) return;
  job.delivered = true;
  if (link->window != nullptr) {
    link->window->ProgressHide();
    // Save As gave the window its new name meanwhile: that one stays.
    if (link->window->Caption() == job.caption + kSavingSuffix)
      link->window->SetCaption(job.caption);
  }
  // The book is modified again before the error shows, so Save is offered
  // at once.
  if (link->saveFinished) link->saveFinished(job.ok);
  if (!job.ok) ShowError(owner, std::string(kErrorSaving) + "\n" + job.error);
}

bool CBookFile::AwaitSaveOutcome() {
  WaitForSave();
  if (!lastSave_) return true;
  const std::shared_ptr<SaveJob> job = std::move(lastSave_);
  // A failure the user has already been shown is behind them: the book is
  // modified again and asks as any other.
  const bool heard = job->delivered;
  DeliverSaveOutcome(link_, *job, mainWindow_);
  return heard || job->ok;
}

void CBookFile::DetachWindow(const BookWindow* window) {
  if (window == nullptr || view_ != window) return;
  view_ = nullptr;
  link_->window = nullptr;
}

void CBookFile::FinishSave(bool saved) {
  std::lock_guard lock(saveMutex_);
  lastSaveOk_ = saved;
  saveRunning_ = false;
  saveEnded_.notify_all();
}

void CBookFile::SetSaveFinishedHandler(std::function<void(bool saved)> handler) {
  link_->saveFinished = std::move(handler);
}

bool CBookFile::WaitForSave() {
  std::unique_lock lock(saveMutex_);
  saveEnded_.wait(lock, [this] { return !saveRunning_; });
  return lastSaveOk_;
}

bool CBookFile::IsSaving() const {
  std::lock_guard lock(saveMutex_);
  return saveRunning_;
}

void CBookFile::StopWorkers() {
  workers_.StopAndJoinAll();
}

}  // namespace books
