/*
 * Loads the postal table on a background thread and writes it back on request. Open settles which
 * file to read and starts the loader, which builds a whole table privately and swaps it in under
 * m_lock, so readers do not see a half-filled one. m_loadState records the outcome, and Save
 * refuses to write unless it is Loaded. StopLoader joins the previous thread before Open starts
 * another.
 */
#include "postal/PostalDatabase.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <mutex>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "postal/PostalFile.h"

namespace postal {
namespace {

constexpr const char* kCannotLocate =
    "Cannot locate 'Postal.Codes' files in default directory\nBrowse to the directory well it "
    "lives.";
constexpr const char* kErrorOpening = "Error opening postal codes file.";
constexpr const char* kErrorInitializing = "Error initializing postal codes.";
constexpr const char* kErrorSaving = "Error saving postal codes file.";
constexpr const char* kNotLoaded =
    "The postal codes are not loaded completely, so they were not saved.";
constexpr const char* kSavePrompt =
    "Postal database has been updated do you wish to save the changes ?";
constexpr const char* kSaveCaption = "Postal Codes";

// The buffer is zeroed and its last byte is withheld from gethostname, so the name is terminated
// even when it is cut short. On failure the name is empty.
std::string ComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

// Anything there at all: what is no regular file is then refused by the
// reader, with the message of a file that cannot be read.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// False when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  const int fd = platform::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size > 0)
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[65536];
  ssize_t got;
  // A read interrupted by a signal is retried. The loop ends with 0 at the end of the file or a
  // negative value on an error, which is what the return value tests.
  while ((got = read(fd, chunk, sizeof(chunk))) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  }
  close(fd);
  return got == 0;
}

}  // namespace

CPostalDatabase::CPostalDatabase() = default;

CPostalDatabase::~CPostalDatabase() {
  // Destroying a std::thread that is still joinable would terminate the program, and the loader
  // uses this object through a plain pointer.
  StopLoader();
}

// The flag is cleared only after the join, or the old loader could miss it; left set, it would
// abort the next load. The loader tests it once, after parsing, so this call can wait for the
// whole read.
void CPostalDatabase::StopLoader() {
  m_stopLoading = true;
  if (m_loader.joinable()) m_loader.join();
  m_stopLoading = false;
}

void CPostalDatabase::WaitForLoad() {
  if (m_loader.joinable()) m_loader.join();
}

void CPostalDatabase::Report(const char* text) const {
  platform::ShowMessageBox(m_owner, text, platform::kApplicationTitle,
                           platform::MessageIcon::Error);
}

int CPostalDatabase::GetCountryCount() const {
  std::shared_lock lock(m_lock);
  return m_table ? static_cast<int>(m_table->countries.size()) : 0;
}

// True means that loading has started, not that it has succeeded. False means that no file was
// found or chosen, and no loader is then running.
bool CPostalDatabase::Open(const std::string& path) {
  StopLoader();
  std::string chosen = path;
  if (!Exists(chosen)) {
    // A data directory without its own database (a book folder) reads the
    // shipped one; saves still go to the data directory.
    const std::string shipped = ShippedPostalFilePath();
    if (shipped != chosen && Exists(shipped)) {
      chosen = shipped;
    } else {
      Report(kCannotLocate);
      if (!BrowseForFile(chosen)) return false;
    }
  }
  // The path and the state are set before the thread starts, because the loader reads the one and
  // overwrites the other.
  m_path = chosen;
  m_loadState = PostalLoadState::Loading;
  m_loader = std::thread(LoadPostalCodesThread, this);
  return true;
}

// The caller's path is changed only when a file was chosen. The data directory setting is updated
// too, and PostalFilePath builds the save path from it.
bool CPostalDatabase::BrowseForFile(std::string& path) {
  if (!m_browser) return false;
  std::optional<std::string> chosen =
      m_browser->BrowseForPostalFile(CSettings().GetDataDirectory());
  if (!chosen) return false;
  platform::ChangeCurrentDirectory(platform::FolderOfPath(*chosen));
  CSettings().SetDataDirectoryFromPath(*chosen);
  path = *chosen;
  return true;
}

unsigned LoadPostalCodesThread(CPostalDatabase* database) {
  // Lowest priority for this thread only: start-up and the first book go first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);

  const platform::WindowHandle owner = database->m_owner;
  // Messages are posted, not sent: a loader waiting for the user-interface thread would deadlock
  // with StopLoader joining it there. The call captures the owner handle and a pointer to a
  // constant text but not the database, so it can run after the database is gone.
  auto report = [owner](const char* text) {
    platform::GetCommandBus().Post([owner, text] {
      platform::ShowMessageBox(owner, text, platform::kApplicationTitle,
                               platform::MessageIcon::Error);
    });
  };

  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(database->m_path, bytes)) {
    database->m_loadState = PostalLoadState::Failed;
    report(kErrorOpening);
    return 1;
  }
  auto table = std::make_unique<PostalTable>();
  std::string error;
  if (!ReadPostalFile(bytes, *table, error)) {
    // Nothing of a bad file is kept: the database stays empty.
    database->m_loadState = PostalLoadState::Failed;
    report(kErrorInitializing);
    return 1;
  }
  // The lookups are built before the table is published, while no other thread can reach it and no
  // lock is needed.
  RebuildAllLookups(*table);
  if (database->m_stopLoading) {
    database->m_loadState = PostalLoadState::Failed;
    return 1;
  }
  {
    std::unique_lock lock(database->m_lock);
    database->m_table = std::move(table);
    database->m_modified = false;
  }
  database->m_loadState = PostalLoadState::Loaded;
  return 1;
}

bool CPostalDatabase::Save(const std::string& path) {
  std::unique_lock lock(m_lock);
  if (!m_table || m_loadState != PostalLoadState::Loaded) {
    // The lock is released before the message box, which waits for the user; holding it would
    // block everything that reads the table.
    lock.unlock();
    Report(kNotLoaded);
    return false;
  }
  // The stamp goes into the live table's header, so the old header is kept and put back if the
  // write fails.
  const auto previousHeader = m_table->header;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become 2024 and 3. The date is in
  // UTC.
  StampPostalHeader(m_table->header, ComputerName(), utc.tm_year + 1900, utc.tm_mon + 1,
                    utc.tm_mday);
  const std::vector<std::uint8_t> bytes = WritePostalFile(*m_table);
  const bool written = platform::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) {
    m_table->header = previousHeader;
    lock.unlock();
    Report(kErrorSaving);
    return false;
  }
  m_modified = false;
  return true;
}

// False comes only from a failed Save. Answering No returns true but leaves m_modified set, so a
// later call asks again.
bool CPostalDatabase::SaveIfModified() {
  if (!m_modified || m_loadState != PostalLoadState::Loaded) return true;
  const int answer =
      platform::ShowMessageBox(m_owner, kSavePrompt, kSaveCaption, platform::MessageIcon::Question,
                               platform::MessageButtons::YesNo);
  if (answer != platform::IDYES) return true;
  // The destructor switches the busy cursor off on every way out, after Save has returned. An
  // empty callback is skipped.
  struct BusyCursor {
    const std::function<void(bool)>& cursor;
    explicit BusyCursor(const std::function<void(bool)>& c) : cursor(c) {
      if (cursor) cursor(true);
    }
    ~BusyCursor() {
      if (cursor) cursor(false);
    }
  } busy(m_saveCursor);
  return Save(PostalFilePath());
}

// An installed program whose data directory is the shipped one saves to the user's data directory
// instead, which is created when needed. In other cases the configured directory is used as it is.
std::string PostalFilePath() {
  std::string folder = CSettings().GetDataDirectory();
  if (platform::IsInstalledProgram() &&
      platform::SameFile(folder, platform::ShippedDataDirectory())) {
    folder = platform::UserDataDirectory();
    platform::MakeDirectories(folder);
  }
  return platform::JoinPath(folder, kPostalFileName);
}

std::string ShippedPostalFilePath() {
  return platform::JoinPath(platform::ShippedDataDirectory(), kPostalFileName);
}

}  // namespace postal
