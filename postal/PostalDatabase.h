#pragma once
// The postal-codes database of the whole run: countries with their dialing
// codes and area-code zones, their states and the states' cities. It is
// filled from "Postal.Codes" by a worker of lowest priority and published
// whole when that worker has read every byte; until then it holds nothing, so
// a lookup made during loading answers "not found". Every operation may be
// called from the user-interface thread while a worker (the verification
// run) matches addresses: reads share a lock, edits take it alone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"
#include "postal/PostalQuery.h"
#include "postal/PostalRecords.h"

namespace postal {

inline constexpr const char* kPostalFileName = "Postal.Codes";

// Where the postal-codes file lives and is saved: in the data directory as
// it is now (browsing for a missing file moves it). The installed copy is
// never written: when the data directory is the installed data folder itself,
// the user's data folder takes its place.
std::string PostalFilePath();
// The database shipped with the program (ShippedDataDirectory()).
std::string ShippedPostalFilePath();

// Asks the user to pick a "Postal.Codes" file; the user interface plugs in
// its file dialog.
class PostalFileBrowser {
 public:
  virtual ~PostalFileBrowser() = default;
  // The chosen file's full path, or nothing when the user cancelled.
  virtual std::optional<std::string> BrowseForPostalFile(const std::string& startDirectory) = 0;
};

enum class PostalLoadState { Empty, Loading, Loaded, Failed };

// Item data of the country tree, the city lists and the city sort.
inline std::uint32_t MakeCountryItemData(int country) {
  return static_cast<std::uint32_t>(country + 1) & 0xFFFF;
}
inline std::uint32_t MakeStateItemData(int country, int state) {
  return MakeCountryItemData(country) | ((static_cast<std::uint32_t>(state + 1) & 0xFFFF) << 16);
}
inline std::uint32_t MakeCityItemData(int state, int city) {
  return (static_cast<std::uint32_t>(state) & 0xFFFF) |
         ((static_cast<std::uint32_t>(city) & 0xFFFF) << 16);
}
inline std::uint32_t MakeCitySortParameter(int country, int column) {
  return (static_cast<std::uint32_t>(country) & 0xFFFF) |
         ((static_cast<std::uint32_t>(column) & 0xFFFF) << 16);
}
inline int LowWord(std::uint32_t data) {
  return static_cast<int>(data & 0xFFFF);
}
inline int HighWord(std::uint32_t data) {
  return static_cast<int>(data >> 16);
}

// What a country tree shows: every country but entry 0 with its states, and
// the item to select (0 for none).
struct PostalTreeItem {
  std::string name;
  std::uint32_t itemData = 0;
};
struct PostalTreeCountry {
  PostalTreeItem country;
  std::vector<PostalTreeItem> states;
};
struct PostalTree {
  std::vector<PostalTreeCountry> countries;
  std::uint32_t selectedItemData = 0;
};

// One row of a city list: name, code "%05u" and item data.
struct PostalCityRow {
  std::string name;
  std::string code;
  std::uint32_t itemData = 0;
};

class CPostalDatabase {
 public:
  CPostalDatabase();
  virtual ~CPostalDatabase();
  CPostalDatabase(const CPostalDatabase&) = delete;
  CPostalDatabase& operator=(const CPostalDatabase&) = delete;

  // --- File, loading and saving -------------------------------------------

  // Owner of the database's message boxes (the main window).
  void SetOwnerWindow(platform::WindowHandle owner) { m_owner = owner; }
  void SetFileBrowser(PostalFileBrowser* browser) { m_browser = browser; }
  // Switched on and off around the exit prompt's save (the main window's
  // wait cursor).
  void SetSaveCursor(std::function<void(bool busy)> cursor) { m_saveCursor = std::move(cursor); }

  // Starts loading the file at `path`; when it cannot be opened, the shipped
  // database is loaded instead, and only when that is missing too is the
  // user asked to browse for it. False when the user gave up looking for it.
  bool Open(const std::string& path);
  // Lets the user pick the file; the chosen file's folder becomes the current
  // directory and the data directory.
  bool BrowseForFile(std::string& path);
  // Writes the whole database through a temporary file renamed over `path`.
  // Refuses (with a message) while nothing complete is loaded, so a failed or
  // unfinished load never replaces the file; on failure the modified flag
  // stays and the old file is kept.
  bool Save(const std::string& path);
  // The exit prompt: when modified, asks and saves into the data directory.
  bool SaveIfModified();

  PostalLoadState GetLoadState() const { return m_loadState.load(); }
  // The file the database was opened from (empty before Open).
  const std::string& FilePath() const { return m_path; }
  // Waits for a running loader to finish (tests, benchmarks and shutdown).
  void WaitForLoad();
  bool IsModified() const { return m_modified.load(); }
  int GetCountryCount() const;
  // The loader's body; the worker started by Open runs it.
  friend unsigned LoadPostalCodesThread(CPostalDatabase* database);

  // --- Editing (each success sets the modified flag) ------------------------

  int AddCity(int country, int state, std::int32_t postalCode, std::string_view name);
  bool DeleteCity(int country, int state, int city);
  int UpdateCity(int country, int state, int city, std::int32_t postalCode, std::string_view name);
  int AddState(int country, std::string_view name, std::string_view abbreviation);
  bool DeleteState(int country, int state);
  int UpdateState(int country, int state, std::string_view name, std::string_view abbreviation);

  // --- Reading ----------------------------------------------------------------

  int GetCityCount(int country, int state) const;
  bool GetStateText(int country, int state, std::string& name, std::string& abbreviation) const;
  bool GetCityText(int country, int state, int city, std::string& name, std::string& code) const;
  int FindCountry(std::string_view name) const;
  std::string GetCountryName(int country) const;
  std::int16_t GetCountryCode(std::string_view name) const;
  int GetZoneDifference(std::string_view countryName, int dialingCode, int areaA, int areaB) const;
  int FindState(int country, std::string_view text) const;
  void FindQueryState(PostalQuery& query) const;
  int FindStateAnywhere(PostalQuery& query) const;

  // --- What the list, combo and tree fills show -------------------------------

  // Names of entries 0-216 in table order (country list box and combo box).
  std::vector<std::string> GetCountryListNames() const;
  // Names of every entry in table order; a name's position is its index.
  std::vector<std::string> GetAllCountryNames() const;
  // Countries 1 to the last with their states; the item of (country, state)
  // selected, else the country's item, else none.
  PostalTree GetCountryTree(int country, int state) const;
  // The state's cities in array order; empty when country is 0 or an index
  // names nothing.
  std::vector<PostalCityRow> GetCityRows(int country, int state) const;
  // The same rows (country 0 included) and the row to select: the first of
  // that name and code, else the last of that name, else row 0 (-1: no rows).
  std::vector<PostalCityRow> GetCityRowsSelect(int country, int state, std::string_view name,
                                               std::int32_t postalCode, int& selectedRow) const;
  // The city lists' sort: item data of two rows of the list of `country`.
  int CompareCityNames(int country, std::uint32_t itemData1, std::uint32_t itemData2) const;
  int CompareCityCodes(int country, std::uint32_t itemData1, std::uint32_t itemData2) const;

  // --- Address matching ---------------------------------------------------

  PostalMatchResult MatchAddress(PostalQuery& query) const;
  // Adds the query's address by the add rule and returns the match result
  // that decided it; `owner` owns the "Missing country" message.
  int AddAddress(PostalQuery& query, platform::WindowHandle owner);

 private:
  void Report(const char* text) const;
  // Runs change under the write lock. A result of -1 is a refusal, reported
  // with error once the lock is released; any other marks the database
  // modified. Returns the result.
  int EditLocked(const char* error, const std::function<int()>& change);
  PostalCountry* CountryAt(int country);
  PostalState* StateAt(int country, int state);
  const PostalCountry* CountryAt(int country) const;
  const PostalState* StateAt(int country, int state) const;
  // The city that a list row's item data names (state in the low word, city
  // in the high word), or null; the caller holds the lock.
  const PostalCity* CityOfItemData(int country, std::uint32_t itemData) const;
  int FindStateLocked(const PostalCountry& country, std::string_view text) const;
  void StopLoader();

  mutable std::shared_mutex m_lock;
  std::unique_ptr<PostalTable> m_table;  // null until a complete load is published
  std::atomic<bool> m_modified{false};
  std::atomic<PostalLoadState> m_loadState{PostalLoadState::Empty};
  std::atomic<bool> m_stopLoading{false};
  std::thread m_loader;
  std::string m_path;
  platform::WindowHandle m_owner = 0;
  PostalFileBrowser* m_browser = nullptr;
  std::function<void(bool)> m_saveCursor;
};

unsigned LoadPostalCodesThread(CPostalDatabase* database);

}  // namespace postal
