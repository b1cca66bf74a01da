#include "scheduler/ScheduleFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <tuple>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"

namespace scheduler {
namespace {

// In the order the texts lie in a record. Text, AddEvent and LoadBytes use the same index for a
// length and its text, so the order is part of the file format.
constexpr RecordWord kLengthWords[4] = {kWordTitleLength, kWordDescriptionLength, kWordSoundLength,
                                        kWordCommandLength};

// Offsets of the file header's fields.
constexpr std::size_t kHeaderReserved = 9;
// The fields are packed without padding, so this one is not aligned and has to go through the load
// and store helpers. The last field ends at 58 + 20 = 78, which is kFileHeaderSize.
constexpr std::size_t kHeaderVersion = 10;
constexpr std::size_t kHeaderViewRect = 14;
constexpr std::size_t kHeaderFrameRect = 30;
constexpr std::size_t kHeaderPitchAndFamily = 46;
constexpr std::size_t kHeaderHeight = 50;
constexpr std::size_t kHeaderWeight = 54;
constexpr std::size_t kHeaderFaceName = 58;

// Needs kFileHeaderSize readable bytes at p; LoadBytes checks the size before it calls.
ScheduleFileHeader DecodeHeader(const std::uint8_t* p) {
  ScheduleFileHeader header;
  std::memcpy(header.magic.data(), p, header.magic.size());
  header.reserved = p[kHeaderReserved];
  header.version = platform::LoadU32(p + kHeaderVersion);
  header.viewRect = platform::LoadRect(p + kHeaderViewRect);
  header.frameRect = platform::LoadRect(p + kHeaderFrameRect);
  header.pitchAndFamily = platform::LoadI32(p + kHeaderPitchAndFamily);
  header.height = platform::LoadI32(p + kHeaderHeight);
  header.weight = platform::LoadI32(p + kHeaderWeight);
  // A face without its terminator is cut to the field.
  const char* face = reinterpret_cast<const char*>(p + kHeaderFaceName);
  header.SetFaceName(std::string_view(face, strnlen(face, kFaceNameSize)));
  return header;
}

void EncodeHeader(const ScheduleFileHeader& header, std::uint8_t* p) {
  std::memcpy(p, header.magic.data(), header.magic.size());
  // The reserved byte is written as zero, whatever was read into the header.
  p[kHeaderReserved] = 0;
  platform::StoreU32(p + kHeaderVersion, header.version);
  platform::StoreRect(p + kHeaderViewRect, header.viewRect);
  platform::StoreRect(p + kHeaderFrameRect, header.frameRect);
  platform::StoreI32(p + kHeaderPitchAndFamily, header.pitchAndFamily);
  platform::StoreI32(p + kHeaderHeight, header.height);
  platform::StoreI32(p + kHeaderWeight, header.weight);
  std::memcpy(p + kHeaderFaceName, header.faceName.data(), kFaceNameSize);
}

using DateKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

LoadResult Refused(LoadStatus status, const std::string& path, const std::string& why) {
  return LoadResult{status, "The schedule " + path + " cannot be opened: " + why + "."};
}

}  // namespace

std::string ScheduleFileHeader::FaceName() const {
  return std::string(faceName.data(), strnlen(faceName.data(), kFaceNameSize));
}

// Clearing the whole field first leaves a terminator behind even the longest name, and no rest of
// an older name that would reach the file. Without a zero in the face, find gives npos and the
// limit of 19 applies.
void ScheduleFileHeader::SetFaceName(std::string_view face) {
  faceName.fill(0);
  face = face.substr(0, std::min(face.find('\0'), kFaceNameSize - 1));
  std::memcpy(faceName.data(), face.data(), face.size());
}

CScheduleFile::CScheduleFile() = default;
CScheduleFile::~CScheduleFile() = default;

// The page is built on its own and then moved in, so running out of memory leaves the store as it
// was. Adding a page may move the Page objects, so no reference to one may be held across the
// call.
bool CScheduleFile::AddPage() {
  try {
    Page page;
    page.data.assign(kPageDataSize, 0);
    pages_.push_back(std::move(page));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The room is the distance to the next slot's offset, which works because offsets in a page rise
// with the slot number. A slot that was never used gives 0, and so does the last slot, which has
// no neighbour to measure against.
std::size_t CScheduleFile::SlotGap(int page, int slot) const {
  if (page < 0 || page >= PageCount() || slot < 0 || slot >= kSlotsPerPage - 1) return 0;
  const Page& p = pages_[static_cast<std::size_t>(page)];
  const std::size_t offset = p.slotTable[static_cast<std::size_t>(slot)].offset;
  const std::size_t next = p.slotTable[static_cast<std::size_t>(slot) + 1].offset;
  // A next slot below this one was never used: this one held the page's
  // highest record.
  if (next < offset) return p.used - offset;
  return next - offset;
}

// Takes the first free slot that fits, looking from the last page back to the first; if there is
// none it adds a page and looks once more. The record is neither cleared nor linked: a reused slot
// still holds old bytes, so the caller must write the header and join it to the chain. Pointers
// into records are void after this call, since a page's data may be reallocated.
EventId CScheduleFile::AllocRecord(std::size_t textBytes) {
  const std::size_t need = kRecordHeaderSize + textBytes;
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (int p = PageCount() - 1; p >= 0; --p) {
      Page& page = pages_[static_cast<std::size_t>(p)];
      if (page.freeCount == 0) continue;
      for (int s = 0; s < kSlotsPerPage; ++s) {
        Slot& slot = page.slotTable[static_cast<std::size_t>(s)];
        if (slot.inUse) continue;
        const std::size_t gap = SlotGap(p, s);
        // A gap of 0 always passes, as such a slot gets fresh space at the end of the page. A slot
        // that has room already keeps its offset, and its record must fit in there.
        if (gap != 0 && gap < need) continue;
        slot.inUse = true;
        if (gap == 0) {
          const std::size_t offset = page.used;
          if (offset + need > page.data.size()) {
            try {
              page.data.resize(offset + need + kPageGrowth, 0);
            } catch (const std::bad_alloc&) {
              // Only the mark has been set by now; used and freeCount are untouched, so clearing
              // it undoes the whole attempt.
              slot.inUse = false;
              return 0;
            }
          }
          slot.offset = offset;
          page.used = offset + need;
        }
        --page.freeCount;
        // Page 1, slot 4 gives 255 + 4 + 1 = 260. The added 1 keeps 0 free to mean "no record".
        return static_cast<EventId>(p * kSlotsPerPage + s + 1);
      }
    }
    if (attempt == 0 && !AddPage()) return 0;
  }
  return 0;
}

// Undoes the id arithmetic: 260 gives page 259 / 255 = 1 and slot 259 % 255 = 4. Page -1 is the
// answer for 0, for an id past the last page and for a free slot. Ids are unsigned, so a negative
// word read as an id is huge and fails the range check.
CScheduleFile::Location CScheduleFile::Locate(EventId id) const {
  if (id < 1 || id > static_cast<EventId>(PageCount()) * kSlotsPerPage) return {};
  const int page = static_cast<int>((id - 1) / kSlotsPerPage);
  const int slot = static_cast<int>((id - 1) % kSlotsPerPage);
  if (!pages_[static_cast<std::size_t>(page)].slotTable[static_cast<std::size_t>(slot)].inUse)
    return {};
  return {page, slot};
}

bool CScheduleFile::IsValidRecord(EventId id) const {
  return Locate(id).page >= 0;
}

const std::uint8_t* CScheduleFile::GetRecord(EventId id) const {
  const Location at = Locate(id);
  if (at.page < 0) return nullptr;
  const Page& page = pages_[static_cast<std::size_t>(at.page)];
  return page.data.data() + page.slotTable[static_cast<std::size_t>(at.slot)].offset;
}

// The cast is sound because this method is not const, so the pages themselves may be written.
std::uint8_t* CScheduleFile::MutableRecord(EventId id) {
  return const_cast<std::uint8_t*>(GetRecord(id));
}

// An invalid id reads as 0, the same as a true 0 in the record. For the link words this ends a
// walk, as 0 is no valid id.
std::int32_t CScheduleFile::Word(EventId id, RecordWord word) const {
  const std::uint8_t* record = GetRecord(id);
  return record != nullptr ? platform::LoadI32(record + word) : 0;
}

void CScheduleFile::SetWord(EventId id, RecordWord word, std::int32_t value) {
  if (std::uint8_t* record = MutableRecord(id)) platform::StoreI32(record + word, value);
}

EventId CScheduleFile::GetNext(EventId id) const {
  return static_cast<EventId>(Word(id, kWordNext));
}

// Texts lie end to end, so a start is found by adding the lengths before it: with a title of 5 and
// a description of 10 bytes, the sound begins at 72 + 15 = 87. The view points into the page, is
// not zero-terminated and must not be kept across an add.
std::string_view CScheduleFile::Text(EventId id, int index) const {
  const std::uint8_t* record = GetRecord(id);
  if (record == nullptr) return {};
  std::size_t offset = kRecordHeaderSize;
  for (int i = 0; i < index; ++i)
    offset += static_cast<std::size_t>(platform::LoadI32(record + kLengthWords[i]));
  const auto length = static_cast<std::size_t>(platform::LoadI32(record + kLengthWords[index]));
  return std::string_view(reinterpret_cast<const char*>(record) + offset, length);
}

std::string_view CScheduleFile::Title(EventId id) const {
  return Text(id, 0);
}

std::string_view CScheduleFile::Command(EventId id) const {
  return Text(id, 3);
}

// Joins the two neighbours and moves the head if needed. The slot stays in use and the record
// keeps its own link words; DeleteRecord is what frees it.
void CScheduleFile::Unlink(EventId id) {
  if (!IsValidRecord(id)) return;
  const EventId next = GetNext(id);
  const auto previous = static_cast<EventId>(Word(id, kWordPrevious));
  if (head_ == id) head_ = next;
  if (IsValidRecord(previous)) SetWord(previous, kWordNext, static_cast<std::int32_t>(next));
  if (IsValidRecord(next)) SetWord(next, kWordPrevious, static_cast<std::int32_t>(previous));
}

bool CScheduleFile::DeleteRecord(EventId id) {
  // Must come before the slot is marked free, because Unlink ignores an id that is no longer valid
  // and the chain would then lead into a free slot.
  Unlink(id);
  const Location at = Locate(id);
  if (at.page < 0) return false;
  Page& page = pages_[static_cast<std::size_t>(at.page)];
  // The offset and the page's used size stay, so that SlotGap can still tell how much room the
  // slot offers.
  page.slotTable[static_cast<std::size_t>(at.slot)].inUse = false;
  ++page.freeCount;
  return true;
}

// Drops all events, but not the path, the file header or the new-schedule mark.
void CScheduleFile::Reset() {
  pages_.clear();
  pages_.shrink_to_fit();
  head_ = 0;
}

std::size_t CScheduleFile::EventCount() const {
  std::size_t count = 0;
  for (EventId id = head_; IsValidRecord(id); id = GetNext(id)) ++count;
  return count;
}

EventId CScheduleFile::FindSameTime(const ScheduleEvent& event, EventId except) const {
  for (EventId id = head_; IsValidRecord(id); id = GetNext(id)) {
    if (id == except) continue;
    // Both hours go through ClockHourOf, so a stored 24 and a 12 count as the same noon.
    if (Word(id, kWordMinute) == event.minute &&
        ClockHourOf(Word(id, kWordHour)) == ClockHourOf(event.hour) &&
        Word(id, kWordDay) == event.day && Word(id, kWordMonth) == event.month &&
        Word(id, kWordYear) == event.year)
      return id;
  }
  return 0;
}

// The question comes before anything is changed, so Cancel leaves the store alone. The record is
// then allocated, filled and made the head, and only after that is the replaced one deleted.
EventId CScheduleFile::AddEvent(const ScheduleEvent& event, EventId replacing) {
  if (const EventId same = FindSameTime(event, replacing)) {
    char text[96];
    std::snprintf(text, sizeof text, "Record for time %2i:%02i exits do you replace it ?",
                  static_cast<int>(event.hour), static_cast<int>(event.minute));
    const int answer = platform::ShowMessageBox(0, text, "", platform::MessageIcon::Question,
                                                platform::MessageButtons::YesNoCancel);
    if (answer == platform::IDCANCEL) return 0;
    if (answer == platform::IDYES) DeleteRecord(same);
  }
  const std::string_view texts[4] = {std::string_view(event.title).substr(0, kEventTextMax),
                                     std::string_view(event.description).substr(0, kEventTextMax),
                                     std::string_view(event.sound).substr(0, kEventTextMax),
                                     std::string_view(event.command).substr(0, kEventTextMax)};
  std::size_t textBytes = 0;
  for (std::string_view text : texts) textBytes += text.size();
  const EventId id = AllocRecord(textBytes);
  if (id == 0) return 0;

  if (IsValidRecord(head_)) SetWord(head_, kWordPrevious, static_cast<std::int32_t>(id));
  // Fetched after AllocRecord, which may have moved the page's bytes. Nothing from here to the
  // linking allocates, so the pointer holds.
  std::uint8_t* record = MutableRecord(id);
  // A reused slot still carries the words of its former record; this also zeroes the reserved
  // word.
  std::memset(record, 0, kRecordHeaderSize);
  platform::StoreI32(record + kWordDay, event.day);
  platform::StoreI32(record + kWordMonth, event.month);
  platform::StoreI32(record + kWordYear, event.year);
  platform::StoreI32(record + kWordHour, event.hour);
  platform::StoreI32(record + kWordMinute, event.minute);
  platform::StoreI32(record + kWordMessageFlag, event.messageFlag);
  platform::StoreI32(record + kWordNoticeFlag, event.noticeFlag);
  platform::StoreI32(record + kWordNoticeAmount, event.noticeAmount);
  platform::StoreI32(record + kWordNoticeUnit, event.noticeUnit);
  platform::StoreI32(record + kWordRepeatInterval, event.repeatInterval);
  platform::StoreI32(record + kWordRepeatUnit, event.repeatUnit);
  std::size_t offset = kRecordHeaderSize;
  for (int i = 0; i < 4; ++i) {
    platform::StoreI32(record + kLengthWords[i], static_cast<std::int32_t>(texts[i].size()));
    std::memcpy(record + offset, texts[i].data(), texts[i].size());
    offset += texts[i].size();
  }
  platform::StoreI32(record + kWordNext, static_cast<std::int32_t>(head_));
  platform::StoreI32(record + kWordPrevious, 0);
  head_ = id;
  // Should the replaced record have gone already, its slot, and so its id, may have been given to
  // the new one. The second test keeps the new record from being deleted in that case.
  if (replacing != 0 && replacing != id) DeleteRecord(replacing);
  return id;
}

// Copies everything out, so the event stays usable when the record moves or is deleted. For an
// invalid id the passed event is left untouched.
bool CScheduleFile::GetEvent(EventId id, ScheduleEvent& event) const {
  if (!IsValidRecord(id)) return false;
  event.day = Word(id, kWordDay);
  event.month = Word(id, kWordMonth);
  event.year = Word(id, kWordYear);
  event.hour = Word(id, kWordHour);
  event.minute = Word(id, kWordMinute);
  event.noticeFlag = Word(id, kWordNoticeFlag);
  event.noticeAmount = Word(id, kWordNoticeAmount);
  event.noticeUnit = Word(id, kWordNoticeUnit);
  event.messageFlag = Word(id, kWordMessageFlag);
  event.repeatUnit = Word(id, kWordRepeatUnit);
  event.repeatInterval = Word(id, kWordRepeatInterval);
  std::string* texts[4] = {&event.title, &event.description, &event.sound, &event.command};
  for (int i = 0; i < 4; ++i) texts[i]->assign(Text(id, i).substr(0, kEventTextMax));
  return true;
}

LoadResult CScheduleFile::Load() {
  const int fd = platform::OpenRegularFile(path_, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) {
      Reset();
      header_ = ScheduleFileHeader{};
      return LoadResult{LoadStatus::Missing, {}};
    }
    return Refused(LoadStatus::Unreadable, path_, std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Refused(LoadStatus::Unreadable, path_, std::strerror(error));
    }
    if (got == 0) break;
    try {
      bytes.insert(bytes.end(), buffer, buffer + got);
    } catch (const std::bad_alloc&) {
      ::close(fd);
      return Refused(LoadStatus::Unreadable, path_, "not enough memory");
    }
  }
  ::close(fd);
  return LoadBytes(bytes);
}

// Checks each record against the bytes left, copies it into the separate store and links it as the
// head. No bytes at all count as an empty schedule with a default header. The path stays as it is.
LoadResult CScheduleFile::LoadBytes(std::span<const std::uint8_t> bytes) {
  // Read into a store of its own, so that a refused file loses nothing held.
  CScheduleFile loaded;
  if (!bytes.empty()) {
    if (bytes.size() < kFileHeaderSize)
      return Refused(LoadStatus::Damaged, path_, "the file ends inside its header");
    loaded.header_ = DecodeHeader(bytes.data());
  }
  std::size_t at = bytes.empty() ? 0 : kFileHeaderSize;
  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    if (left < kRecordHeaderSize)
      return Refused(LoadStatus::Damaged, path_, "the file ends inside an event");
    const std::uint8_t* header = bytes.data() + at;
    std::size_t lengths[4];
    std::size_t textBytes = 0;
    std::size_t kept = 0;
    for (int i = 0; i < 4; ++i) {
      const std::int32_t length = platform::LoadI32(header + kLengthWords[i]);
      // textBytes never exceeds the room behind the record header, so the subtraction cannot wrap.
      // With 100 bytes left there are 28 for texts: after a title of 20, a description of 9 is
      // refused because only 8 remain.
      if (length < 0 || static_cast<std::size_t>(length) > left - kRecordHeaderSize - textBytes)
        return Refused(LoadStatus::Damaged, path_, "an event's texts run past the end of the file");
      lengths[i] = static_cast<std::size_t>(length);
      textBytes += lengths[i];
      // Two sums are needed: kept sizes the stored record, textBytes the step through the file. A
      // text of 600 bytes adds 511 to the first and 600 to the second.
      kept += std::min(lengths[i], kEventTextMax);
    }
    const EventId id = loaded.AllocRecord(kept);
    if (id == 0) return Refused(LoadStatus::Unreadable, path_, "not enough memory");
    std::uint8_t* record = loaded.MutableRecord(id);
    // Stops before the reserved and link words. The links in the file are ids of the store that
    // saved it and mean nothing here; they are set anew below.
    std::memcpy(record, header, kWordReserved);
    platform::StoreI32(record + kWordReserved, 0);
    const std::uint8_t* text = header + kRecordHeaderSize;
    std::uint8_t* out = record + kRecordHeaderSize;
    for (int i = 0; i < 4; ++i) {
      // Longer texts than an event holds are cut to it.
      const std::size_t keep = std::min(lengths[i], kEventTextMax);
      platform::StoreI32(record + kLengthWords[i], static_cast<std::int32_t>(keep));
      std::memcpy(out, text, keep);
      out += keep;
      text += lengths[i];
    }
    if (loaded.IsValidRecord(loaded.head_))
      loaded.SetWord(loaded.head_, kWordPrevious, static_cast<std::int32_t>(id));
    platform::StoreI32(record + kWordNext, static_cast<std::int32_t>(loaded.head_));
    platform::StoreI32(record + kWordPrevious, 0);
    loaded.head_ = id;
    // Steps by the lengths found in the file, not by the shortened ones, or the next record would
    // be read from the middle of a text.
    at += kRecordHeaderSize + textBytes;
  }
  // Reached only when every record fitted; each refusal above returns with the held store
  // unchanged.
  pages_ = std::move(loaded.pages_);
  head_ = loaded.head_;
  header_ = loaded.header_;
  return LoadResult{LoadStatus::Loaded, {}};
}

// Not const, because it stamps the current magic and version into the held header. The magic's
// terminator is copied too and fills the ninth byte.
std::vector<std::uint8_t> CScheduleFile::SaveBytes() {
  std::memcpy(header_.magic.data(), kScheduleMagic, sizeof kScheduleMagic);
  header_.version = kScheduleVersion;
  std::vector<std::uint8_t> bytes(kFileHeaderSize, 0);
  EncodeHeader(header_, bytes.data());
  for (EventId id = head_; IsValidRecord(id); id = GetNext(id)) {
    const std::uint8_t* record = GetRecord(id);
    // The size comes from the lengths, not from the slot, since a reused slot may be larger than
    // the record in it.
    std::size_t size = kRecordHeaderSize;
    for (RecordWord word : kLengthWords)
      size += static_cast<std::size_t>(platform::LoadI32(record + word));
    bytes.insert(bytes.end(), record, record + size);
  }
  return bytes;
}

bool CScheduleFile::Save() {
  const std::vector<std::uint8_t> bytes = SaveBytes();
  platform::AtomicFileWriter writer;
  const bool ok =
      writer.Open(path_) &&
      writer.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) &&
      writer.Commit();
  if (ok) return true;
  // Read before Abandon, whose own work could change errno.
  const int error = errno;
  writer.Abandon();
  char code[16];
  std::snprintf(code, sizeof code, "%u", static_cast<unsigned>(error));
  platform::ShowMessageBox(0, "Open failed return = " + std::string(code) + "\n" + path_, "",
                           platform::MessageIcon::None);
  return false;
}

// Like the message and command calls, it works on a copy, so the text handed to the action does
// not depend on the record staying where it is.
void CScheduleFile::PlayEventSound(EventId id, EventActions& actions) const {
  ScheduleEvent event;
  if (GetEvent(id, event) && !event.sound.empty()) actions.PlaySound(event.sound);
}

void CScheduleFile::ShowEventMessage(EventId id, EventActions& actions) const {
  ScheduleEvent event;
  if (GetEvent(id, event) && event.messageFlag != 0)
    actions.ShowMessage(event.title + "\n\n" + event.description);
}

void CScheduleFile::RunEventCommand(EventId id, EventActions& actions) const {
  ScheduleEvent event;
  if (GetEvent(id, event) && !event.command.empty()) actions.StartCommand(event.command);
}

// Each step looks the id up again. If the event is deleted while its message is shown, the command
// is not run.
void CScheduleFile::FireActions(EventId id, EventActions& actions) const {
  PlayEventSound(id, actions);
  ShowEventMessage(id, actions);
  RunEventCommand(id, actions);
}

// Fires a repeating event when its start plus one interval matches the clock, from its own date
// on. Fields larger than the unit are not compared: minute 10 with an interval of 15 is due at
// minute 25 of any hour, while minute 50 gives 65 and matches none.
void CScheduleFile::CheckRepeat(EventId id, const platform::LocalDateTime& now,
                                EventActions& actions) const {
  ScheduleEvent e;
  if (!GetEvent(id, e)) return;
  // Tuples compare year first, then month, then day, so this skips events whose date is still to
  // come.
  if (DateKey{e.year, e.month, e.day} > DateKey{now.year, now.month, now.day}) return;
  // Sums are compared as they are: no remainder, no carry into the next field.
  const std::int64_t n = e.repeatInterval;
  const std::int32_t hour = ClockHourOf(e.hour);
  const bool sameMinute = e.minute == now.minute;
  const bool sameTime = sameMinute && hour == now.hour;
  bool due = false;
  switch (e.repeatUnit) {
    case kRepeatMinute:
      due = e.minute + n == now.minute;
      break;
    case kRepeatHour:
      due = hour + n == now.hour && sameMinute;
      break;
    case kRepeatDay:
      due = e.day + n == now.day && sameTime;
      break;
    case kRepeatWeek:
      due = e.day + 7 * n == now.day && sameTime;
      break;
    case kRepeatMonth:
      due = e.month + n == now.month && e.day == now.day && sameTime;
      break;
    case kRepeatYear:
      due = e.year + n == now.year && e.month == now.month && e.day == now.day && sameTime;
      break;
    // A unit outside the six known ones, as a file may hold, is never due.
    default:
      break;
  }
  if (due) FireActions(id, actions);
}

// Compares in minutes since midnight: an event at 14:30 with a notice of 2 hours gives 870 - 120 =
// 750, which is 12:30. The date is not looked at, so the caller must have matched it to today. A
// notice plays the sound and shows the message, but does not run the command.
void CScheduleFile::CheckNotice(EventId id, const platform::LocalDateTime& now,
                                EventActions& actions) const {
  ScheduleEvent e;
  if (!GetEvent(id, e)) return;
  std::int64_t before = 0;
  if (e.noticeUnit == kNoticeMinutes) {
    before = e.noticeAmount;
  } else if (e.noticeUnit == kNoticeHours) {
    // Widened before multiplying, as a large amount from a file would overflow 32 bits.
    before = static_cast<std::int64_t>(e.noticeAmount) * 60;
  } else {
    return;
  }
  // A notice that would fall on the day before never matches today's clock.
  const std::int64_t at = ClockHourOf(e.hour) * 60 + e.minute - before;
  if (at < 0 || at != now.hour * 60 + now.minute) return;
  PlayEventSound(id, actions);
  ShowEventMessage(id, actions);
}

// Nothing records what has fired, so a second scan within the same minute fires the same events
// again. The clock is read once, and every event is measured against that minute even if a message
// stays open for longer.
void CScheduleFile::FireDueEvents(EventActions& actions) const {
  const platform::LocalDateTime now = platform::LocalTimeNow();
  try {
    for (EventId id = head_; IsValidRecord(id);) {
      // Interval 0 has to be kept out here: in CheckRepeat the sum would equal the event's own
      // time and count as due.
      if (Word(id, kWordRepeatInterval) != 0) CheckRepeat(id, now, actions);
      // The repeat's actions may have removed the event, so the id is tested again before its date
      // is read; the same holds after the notice.
      if (IsValidRecord(id) && Word(id, kWordDay) == now.day && Word(id, kWordMonth) == now.month &&
          Word(id, kWordYear) == now.year) {
        if (Word(id, kWordNoticeFlag) != 0) CheckNotice(id, now, actions);
        if (IsValidRecord(id) && ClockHourOf(Word(id, kWordHour)) == now.hour &&
            Word(id, kWordMinute) == now.minute)
          FireActions(id, actions);
      }
      // A message box keeps the thread's messages flowing; should the event
      // have gone meanwhile, the rest of the chain is not trusted.
      if (!IsValidRecord(id)) break;
      id = GetNext(id);
    }
  } catch (const std::exception&) {
    // The next scan starts again from the head.
  }
}

}  // namespace scheduler
