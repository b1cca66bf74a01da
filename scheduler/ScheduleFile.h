#pragma once
// The events of one schedule and its ".ZQS" file. Events are packed records
// (a 72-byte header of eighteen little-endian words, then title, description,
// sound path and command line without terminators) kept in pages of 255
// slots. An event's id is page x 255 + slot + 1; a freed slot keeps its place
// and its id is handed out again when a record fits there. The records form
// one chain from the newest (the head) to the oldest.
//
// The file is an image of that: a 78-byte header ("Schedule", version 3, the
// calendar's rectangles and font), then the records newest first, up to the
// end of the file. Loading makes each record read the newest, so a save and a
// load reverse the order of the chain and hand out new ids.
//
// User-interface thread only; there is no lock. Ids are the only handles
// that stay valid across adds (a record's bytes may move).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/Rect.h"
#include "scheduler/EventActions.h"
#include "scheduler/ScheduleEvent.h"

namespace scheduler {

using EventId = std::uint32_t;

inline constexpr std::size_t kFileHeaderSize = 78;
inline constexpr std::size_t kRecordHeaderSize = 72;
inline constexpr int kSlotsPerPage = 255;
inline constexpr std::size_t kPageDataSize = 43860;
inline constexpr std::size_t kPageGrowth = 720;
inline constexpr std::size_t kFaceNameSize = 20;
inline constexpr std::uint32_t kScheduleVersion = 3;
inline constexpr char kScheduleMagic[] = "Schedule";

// Word offsets of a stored record's header.
enum RecordWord : std::size_t {
  kWordDay = 0,
  kWordMonth = 4,
  kWordYear = 8,
  kWordHour = 12,
  kWordMinute = 16,
  kWordMessageFlag = 20,
  kWordNoticeFlag = 24,
  kWordNoticeAmount = 28,
  kWordNoticeUnit = 32,
  kWordRepeatInterval = 36,
  kWordRepeatUnit = 40,
  kWordTitleLength = 44,
  kWordDescriptionLength = 48,
  kWordSoundLength = 52,
  kWordCommandLength = 56,
  kWordReserved = 60,
  kWordNext = 64,
  kWordPrevious = 68,
};

struct ScheduleFileHeader {
  std::array<char, 9> magic{};
  std::uint8_t reserved = 0;
  std::uint32_t version = 0;
  // The calendar view's client area and its frame (screen) at the last save.
  platform::Rect viewRect;
  platform::Rect frameRect;
  // The calendar font, as a logical font description.
  std::int32_t pitchAndFamily = 0;
  std::int32_t height = 0;
  std::int32_t weight = 0;
  std::array<char, kFaceNameSize> faceName{};

  // The face name up to its terminator (at most 19 characters).
  std::string FaceName() const;
  // Cut to 19 characters, zero-filled behind.
  void SetFaceName(std::string_view face);
};

// How a load ended. Only Loaded and Missing replace the store.
enum class LoadStatus {
  Loaded,
  Missing,     // no such file: an empty schedule under that path
  Unreadable,  // the file exists but cannot be read
  Damaged,     // a header or record does not fit the file
};

struct LoadResult {
  LoadStatus status = LoadStatus::Loaded;
  // For Unreadable and Damaged: what to tell the user.
  std::string message;
  bool Ok() const { return status == LoadStatus::Loaded || status == LoadStatus::Missing; }
};

class CScheduleFile {
 public:
  CScheduleFile();
  ~CScheduleFile();
  CScheduleFile(const CScheduleFile&) = delete;
  CScheduleFile& operator=(const CScheduleFile&) = delete;

  // The store.
  // A slot with room for a record of 72 + textBytes bytes; 0 without memory.
  EventId AllocRecord(std::size_t textBytes);
  bool AddPage();
  // Room of a free slot for reuse; 0 means the record takes new space.
  std::size_t SlotGap(int page, int slot) const;
  // The record of a valid id (72-byte header and its texts), else nullptr.
  // Valid until the next add.
  const std::uint8_t* GetRecord(EventId id) const;
  bool IsValidRecord(EventId id) const;
  EventId GetHead() const { return head_; }
  // The next older record of a valid id (word 64), else 0.
  EventId GetNext(EventId id) const;
  std::int32_t Word(EventId id, RecordWord word) const;
  // The title as stored (empty for an invalid id).
  std::string_view Title(EventId id) const;
  std::string_view Command(EventId id) const;
  void Unlink(EventId id);
  bool DeleteRecord(EventId id);
  void Reset();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Events in the chain.
  std::size_t EventCount() const;

  // Events.
  // The newest record at the same minute of the same day, skipping except.
  EventId FindSameTime(const ScheduleEvent& event, EventId except = 0) const;
  // Stores the event as the newest record. A record at the same minute asks
  // whether to replace it (Yes deletes it, No keeps both, Cancel adds
  // nothing). With replacing, that record is taken out only once the new one
  // is stored, and is not asked about. 0 when nothing was added.
  EventId AddEvent(const ScheduleEvent& event, EventId replacing = 0);
  // Unpacks a record; texts are cut to kEventTextMax.
  bool GetEvent(EventId id, ScheduleEvent& event) const;

  // The file.
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }
  ScheduleFileHeader& Header() { return header_; }
  const ScheduleFileHeader& Header() const { return header_; }
  bool IsNewSchedule() const { return newSchedule_; }
  void SetNewSchedule(bool isNew) { newSchedule_ = isNew; }

  // Replaces the store with the file at the path. A file that is missing
  // gives an empty schedule; one that cannot be read or does not hold a
  // schedule leaves the store as it was and says why.
  LoadResult Load();
  // Replaces the store with a file's bytes (the same checks as Load).
  LoadResult LoadBytes(std::span<const std::uint8_t> bytes);
  // Writes the whole store to the path, replacing the file only once the new
  // one is complete. A failure is reported ("Open failed return = %u\n%s")
  // and returns false.
  bool Save();
  // The file's bytes: header, then the chain from the head.
  std::vector<std::uint8_t> SaveBytes();

  // Due events: one scan for the current minute of the local clock.
  void FireDueEvents(EventActions& actions) const;
  void CheckRepeat(EventId id, const platform::LocalDateTime& now, EventActions& actions) const;
  void CheckNotice(EventId id, const platform::LocalDateTime& now, EventActions& actions) const;
  void PlayEventSound(EventId id, EventActions& actions) const;
  void ShowEventMessage(EventId id, EventActions& actions) const;
  void RunEventCommand(EventId id, EventActions& actions) const;

 private:
  struct Slot {
    bool inUse = false;
    std::size_t offset = 0;
  };
  struct Page {
    std::vector<std::uint8_t> data;
    int freeCount = kSlotsPerPage;
    std::size_t used = 0;
    std::array<Slot, kSlotsPerPage> slotTable{};
  };
  struct Location {
    int page = -1;
    int slot = -1;
  };

  Location Locate(EventId id) const;
  std::uint8_t* MutableRecord(EventId id);
  void SetWord(EventId id, RecordWord word, std::int32_t value);
  std::string_view Text(EventId id, int index) const;
  // The event's actions in their order: sound, message, command.
  void FireActions(EventId id, EventActions& actions) const;

  ScheduleFileHeader header_;
  std::vector<Page> pages_;
  EventId head_ = 0;
  std::string path_;
  bool newSchedule_ = false;
};

}  // namespace scheduler
