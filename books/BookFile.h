#pragma once
// One open phone book: its header, its path, its record store, and the
// loader and saver that move it between the ".ZQ" file and memory.
//
// Threads: Open, InitNewBook, Save, WaitForSave, StopWorkers and the
// destructor run on the user-interface thread. The loader and saver reach the
// book's window only through posted commands (never sent: the UI thread may be
// waiting for them), and take the store's lock exclusively in short batches.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "books/BookHeader.h"
#include "books/BookWindow.h"
#include "books/BookWorkers.h"
#include "books/RecordStore.h"

namespace books {

enum class SaveStart {
  Started,       // the saver runs; the save-finished handler learns the outcome
  Busy,          // the book is still loading: said so, nothing was done
  CannotCreate,  // the file may not be written or could not be created:
                 // reported, nothing written
};

inline constexpr std::uint64_t kLargeBookBytes = 1000000;

class CBookFile {
 public:
  explicit CBookFile(std::string path = {});
  // Stops and joins every worker of the book before its records are freed.
  ~CBookFile();
  CBookFile(const CBookFile&) = delete;
  CBookFile& operator=(const CBookFile&) = delete;

  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  bool IsNewBook() const { return newBook_; }
  void SetNewBook(bool newBook) { newBook_ = newBook; }
  BookHeader& Header() { return header_; }
  const BookHeader& Header() const { return header_; }
  RecordStore& Store() { return store_; }
  const RecordStore& Store() const { return store_; }
  // Later workers of the book (paste, search, change, verify, import)
  // register here so that closing the book stops and joins them.
  BookWorkers& Workers() { return workers_; }
  int FileKind() const { return fileKind_; }
  bool BuildIndex() const { return buildIndex_; }
  std::uint64_t FileLength() const { return fileLength_; }
  BookWindow* View() const { return view_; }
  ListFont GetListFont() const;

  // Opens the file at the path, reads its header, prepares the view and
  // starts the loader. False for an empty file or one that is not a book.
  bool Open(BookWindow* view);
  // The defaults of a book made by File New.
  void InitNewBook(BookWindow* view);

  // Starts writing the book through a temporary file that replaces the old
  // one only once complete and flushed. A save already running is waited for
  // first. The handler runs on the UI thread when the save has ended: true
  // once the file is replaced (then clear the modified flag), false after a
  // failure, which has been reported (naming the book) and left the old file
  // as it was.
  SaveStart Save();
  void SetSaveFinishedHandler(std::function<void(bool saved)> handler);
  // Blocks until no save runs; whether the last save succeeded (true when
  // none ran).
  bool WaitForSave();
  // UI thread: waits for a running save and delivers its outcome at once
  // (caption and progress strip put back, a failure shown, the handler run)
  // rather than when the posted report arrives; each outcome is delivered
  // once. False when a save whose outcome had not been delivered failed. A
  // close asks this before it goes.
  bool AwaitSaveOutcome();
  // The window is going: nothing the book or its workers do reaches it any
  // more.
  void DetachWindow(const BookWindow* window);
  bool IsSaving() const;
  bool IsLoading() const { return loading_.load(); }
  // Whether the loader left part of the file unread (damaged records skipped
  // or the rest given up): the book then holds less than the file at the
  // path it was opened from, and saving over that file loses the rest.
  bool LoadIncomplete() const { return loadIncomplete_.load(); }
  const std::string& OpenedPath() const { return openedPath_; }
  void ClearLoadIncomplete() { loadIncomplete_ = false; }
  // Stops the loader (and every other worker that heeds a stop), waits for a
  // running save, and joins them all.
  void StopWorkers();

  // The kind of the open file (kinds 0, 1, 4, 5, 6).
  int GetFileKind();
  static int FileKindOf(int fd);
  // Reads a header of the older layout from the open file into the header.
  bool ReadOldHeader();
  void InsertColumns(BookWindow* view, const std::array<ColumnEntry, kMaxColumns>& entries);
  void AddColumns(int n);

  // The field lookups over the header's thirty definitions.
  const BookFields& Fields() const { return header_.fields; }
  BookFields& Fields() { return header_.fields; }
  int FindFieldByRole(std::uint32_t code) const { return Fields().FindFieldByRole(code); }
  int FindFieldByCode(std::uint32_t code) const { return Fields().FindFieldByCode(code); }
  int FindLastUpdateField() const { return Fields().FindLastUpdateField(); }
  int FindPostalCodeField() const { return Fields().FindPostalCodeField(); }
  int FieldOfColumn(int column) const { return Fields().FieldOfColumn(column); }
  std::uint32_t GetFieldCode(int field) const { return Fields().GetFieldCode(field); }
  void SetFieldCode(int field, std::uint32_t flags) { Fields().SetFieldCode(field, flags); }
  int FieldMaskNumber(int field) const { return Fields().FieldMaskNumber(field); }
  int FieldFormatRow(int field) const { return Fields().FieldFormatRow(field); }
  bool GetAddressType(int field, std::string* destination) const {
    return Fields().GetAddressType(field, destination);
  }
  std::string GetFieldName(int field) const { return Fields().GetFieldName(field); }

 private:
  // Reports a file that could not be opened or whose header could not be
  // read; the book stays open, empty.
  bool OpenFailed();

  struct SaveJob;
  // What posted commands reach; cleared when the book goes, so that commands
  // still queued for the UI thread find nothing.
  struct Link {
    BookWindow* window = nullptr;
    std::function<void(bool)> saveFinished;
  };

  friend void BookLoaderThread(CBookFile* book, std::stop_token stop);
  friend void BookSaverThread(CBookFile* book, std::shared_ptr<SaveJob> job);

  void PostToWindow(std::function<void(BookWindow&)> call);
  static void DeliverSaveOutcome(const std::shared_ptr<Link>& link, SaveJob& job,
                                 platform::WindowHandle owner);
  void PlaceWindows(BookWindow* view);
  void CloseFile();
  void FinishSave(bool saved);

  std::string path_;
  bool newBook_ = false;
  int fileKind_ = kFileKindUnknown;
  std::uint64_t fileLength_ = 0;
  bool buildIndex_ = true;
  int fd_ = -1;
  BookHeader header_;
  RecordStore store_{&header_.fields};
  BookWindow* view_ = nullptr;
  platform::WindowHandle mainWindow_ = 0;
  std::shared_ptr<Link> link_ = std::make_shared<Link>();

  std::atomic<bool> loading_{false};
  std::atomic<bool> loadIncomplete_{false};
  std::string openedPath_;  // set on the UI thread before the loader starts
  mutable std::mutex saveMutex_;
  std::condition_variable saveEnded_;  // the save event: no save running
  bool saveRunning_ = false;
  bool lastSaveOk_ = true;
  std::shared_ptr<SaveJob> lastSave_;  // UI thread only

  BookWorkers workers_;  // last: destroyed (joined) first
};

// The workers: loads the records of the open file; writes the book.
void BookLoaderThread(CBookFile* book, std::stop_token stop);

}  // namespace books
