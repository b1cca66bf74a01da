#include "books/RecordStore.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "books/BlockPages.h"
#include "books/DateStamp.h"
#include "books/FileByteReader.h"
#include "platform/CommandBus.h"
#include "platform/LocalTime.h"
#include "platform/MessageBox.h"

namespace books {

namespace {

constexpr int kSlotWords = (RecordStore::kSlotsPerBlock + 63) / 64;

}  // namespace

namespace {

// "%02u" by hand: the stamp is written on every add, and snprintf would cost
// a third of the add.
void AppendTwoDigits(std::string& out, unsigned value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < 2) digits[n++] = '0';
  while (n > 0) out.push_back(digits[--n]);
}

// The stamp of now, valid in this thread until the next call. It starts an
// area of 32 bytes, so that it may be packed as a padded text.
std::string_view StampNow() {
  const platform::LocalDateTime now = platform::LocalTimeNow();
  // An import stamps a million records within a few seconds: the text of
  // the last second is kept per thread.
  struct Last {
    int year = -1, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char text[32] = {};
    std::size_t size = 0;
  };
  thread_local Last last;
  if (last.year == now.year && last.month == now.month && last.day == now.day &&
      last.hour == now.hour && last.minute == now.minute && last.second == now.second)
    return {last.text, last.size};
  std::string stamp;
  stamp.reserve(24);
  AppendTwoDigits(stamp, static_cast<unsigned>(now.month));
  stamp.push_back('/');
  AppendTwoDigits(stamp, static_cast<unsigned>(now.day));
  stamp.push_back('/');
  AppendTwoDigits(stamp, TwoDigitStampYear(static_cast<std::uint32_t>(now.year - 1900)));
  stamp.append(" - ");
  AppendTwoDigits(stamp, static_cast<unsigned>(now.hour));
  stamp.push_back(':');
  AppendTwoDigits(stamp, static_cast<unsigned>(now.minute));
  stamp.push_back(':');
  AppendTwoDigits(stamp, static_cast<unsigned>(now.second));
  last = Last{now.year, now.month, now.day, now.hour, now.minute, now.second};
  last.size = std::min(stamp.size(), sizeof last.text);
  std::memcpy(last.text, stamp.data(), last.size);
  return {last.text, last.size};
}

}  // namespace

std::string RecordDateStamp() {
  return std::string(StampNow());
}

// One block of 1400 slots. Slots are first used in index order, so the slots
// at and above highWater have never held a record; a slot below it keeps its
// offset after its record is deleted, reserving the space for a record that
// fits. offsets lists the offsets of the slots below highWater in ascending
// order (a slot that moves always moves to the used end, the new largest), so
// the room of a free slot is a binary search away.
struct RecordStore::Block {
  BlockPages data;  // size() is the allocated size
  std::uint32_t usedEnd = 0;
  int freeSlots = kSlotsPerBlock;
  int highWater = 0;
  std::array<std::uint32_t, kSlotsPerBlock> slotOffset{};
  std::array<std::uint64_t, kSlotWords> inUse{};
  std::array<std::uint64_t, kSlotWords> reusable{};  // free slots below highWater
  int reusableCount = 0;
  // Listed once a slot of the block is first freed. Until then no image has
  // moved and the slots below highWater lie in slot order: slotOffset is the
  // list, and a loaded book's blocks need no second one.
  bool offsetsListed = false;
  std::vector<std::uint32_t> offsets;
  // At least the largest room among the reusable slots, a slot that appends
  // counting as unbounded: a block whose bound is below a record's length has
  // no slot for it, and its slots need not be looked at. Lowered to the exact
  // figure by a search that finds nothing; raised by every slot freed.
  std::size_t roomBound = 0;

  void ListOffsets() {
    if (offsetsListed) return;
    offsets.reserve(kSlotsPerBlock);
    offsets.assign(slotOffset.begin(), slotOffset.begin() + highWater);
    offsetsListed = true;
  }

  bool InUse(int slot) const { return (inUse[slot / 64] >> (slot % 64)) & 1; }
  static void SetBit(std::array<std::uint64_t, kSlotWords>& bits, int slot, bool on) {
    const std::uint64_t mask = std::uint64_t{1} << (slot % 64);
    if (on) {
      bits[slot / 64] |= mask;
    } else {
      bits[slot / 64] &= ~mask;
    }
  }

  // The room of a free slot that has held a record: the distance to the next
  // image (or the used end) less the 38 header bytes; 38 or less gives 0.
  // The room a slot offers to the slot search: unbounded for one that appends.
  std::size_t SearchRoom(int slot) const {
    const std::size_t room = Room(slot);
    return slot == kSlotsPerBlock - 1 || room == 0 ? SIZE_MAX : room;
  }

  std::size_t Room(int slot) const {
    const std::uint32_t offset = slotOffset[slot];
    const auto next = std::upper_bound(offsets.begin(), offsets.end(), offset);
    const std::uint32_t end = next == offsets.end() ? usedEnd : *next;
    const std::size_t distance = end - offset;
    return distance <= kRecordHeaderSize ? 0 : distance - kRecordHeaderSize;
  }

  void ShrinkToUsedEnd() {
    if (data.size() > usedEnd) data.Resize(usedEnd);
  }

  // Where the used end is likely to be once every slot is used, from the
  // mean image so far (or the growth step's mean).
  std::size_t ExpectedEnd(std::size_t mean) const {
    return usedEnd + static_cast<std::size_t>(kSlotsPerBlock - highWater) * mean;
  }

  // Makes the first end bytes of the data area usable and in place, the area
  // growing in steps of kBlockGrowth. False when it cannot grow.
  bool Reach(std::size_t end, std::size_t expectedEnd) {
    if (end > data.size()) {
      std::size_t grown = data.size();
      while (grown < end) grown += kBlockGrowth;
      if (!data.Resize(grown)) return false;
    }
    data.Prepare(end, expectedEnd);
    return true;
  }

  // Gives slot an image of n data bytes at the used end. False when the data
  // area cannot grow; nothing is changed then.
  bool Append(int slot, std::size_t n, bool everUsed) {
    const std::size_t newEnd = usedEnd + kRecordHeaderSize + n;
    if (!data.Ready(newEnd)) {
      const std::size_t mean = highWater > 0 ? usedEnd / highWater : kBlockGrowth / kSlotsPerBlock;
      if (!Reach(newEnd, ExpectedEnd(mean))) return false;
    }
    if (everUsed) {
      offsets.erase(std::lower_bound(offsets.begin(), offsets.end(), slotOffset[slot]));
      // The slot before the one that moved now reaches further.
      roomBound = SIZE_MAX;
    }
    slotOffset[slot] = usedEnd;
    if (offsetsListed) offsets.push_back(usedEnd);
    usedEnd = static_cast<std::uint32_t>(newEnd);
    return true;
  }
};

RecordStore::RecordStore(const BookFields* fields) : fields_(fields) {
  blocks_.reserve(40);
}

RecordStore::~RecordStore() = default;

RecordStore::Block* RecordStore::BlockOf(RecordId id, int* slot) const {
  if (id <= 0) return nullptr;
  const std::size_t index = static_cast<std::size_t>(id - 1);
  const std::size_t blockNumber = index / kSlotsPerBlock;
  if (blockNumber >= blocks_.size()) return nullptr;
  *slot = static_cast<int>(index % kSlotsPerBlock);
  return blocks_[blockNumber].get();
}

bool RecordStore::RecordExists(RecordId id) const {
  int slot = 0;
  const Block* block = BlockOf(id, &slot);
  return block != nullptr && block->InUse(slot);
}

std::uint8_t* RecordStore::RecordData(RecordId id) {
  int slot = 0;
  Block* block = BlockOf(id, &slot);
  if (block == nullptr || !block->InUse(slot)) return nullptr;
  return block->data.data() + block->slotOffset[slot];
}

const std::uint8_t* RecordStore::RecordData(RecordId id) const {
  return const_cast<RecordStore*>(this)->RecordData(id);
}

// The slot search in one block, as the slot-reuse rule gives it: the first
// free slot from slot 0 upward that appends (never used, slot 1399, or room
// 0) or fits (room at least n).
RecordId RecordStore::TryBlock(int blockNumber, std::size_t n, bool* noMemory) {
  Block& block = *blocks_[blockNumber];
  int chosen = -1;
  bool append = false;
  const bool search = block.reusableCount > 0 && block.roomBound >= n;
  std::size_t largest = 0;
  for (int word = 0; word < kSlotWords && chosen < 0 && search; ++word) {
    std::uint64_t bits = block.reusable[word];
    while (bits != 0) {
      const int slot = word * 64 + std::countr_zero(bits);
      bits &= bits - 1;
      const std::size_t room = block.SearchRoom(slot);
      if (room == SIZE_MAX) {
        chosen = slot;
        append = true;
        break;
      }
      if (room >= n) {
        chosen = slot;
        break;
      }
      largest = std::max(largest, room);
    }
  }
  if (search && chosen < 0) block.roomBound = largest;
  const bool everUsed = chosen >= 0;
  if (chosen < 0) {
    if (block.highWater >= kSlotsPerBlock) return 0;
    chosen = block.highWater;
    append = true;
  }
  if (append && !block.Append(chosen, n, everUsed)) {
    *noMemory = true;
    return 0;
  }
  if (everUsed) {
    Block::SetBit(block.reusable, chosen, false);
    --block.reusableCount;
  } else {
    ++block.highWater;
  }
  Block::SetBit(block.inUse, chosen, true);
  --block.freeSlots;
  ++count_;
  if (block.freeSlots == 0) block.ShrinkToUsedEnd();
  return blockNumber * kSlotsPerBlock + chosen + 1;
}

bool RecordStore::AddBlock() {
  try {
    auto block = std::make_unique<Block>();
    if (!block->data.Resize(kBlockGrowth)) return false;
    blocks_.push_back(std::move(block));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

RecordId RecordStore::AllocRecord(std::size_t n, StoreError* error) {
  // Bytes read ahead lie where this record may go.
  ReturnReadAhead();
  if (error) *error = StoreError::None;
  if (n > kMaxDataLength) {
    if (error) *error = StoreError::TooLong;
    return 0;
  }
  bool noMemory = false;
  for (int b = static_cast<int>(blocks_.size()) - 1; b >= 0; --b) {
    Block& block = *blocks_[b];
    if (block.freeSlots == 0) {
      block.ShrinkToUsedEnd();
      continue;
    }
    const RecordId id = TryBlock(b, n, &noMemory);
    if (id != 0) return id;
    if (noMemory) break;
  }
  if (!noMemory && !AddBlock()) noMemory = true;
  if (!noMemory) {
    const RecordId id = TryBlock(static_cast<int>(blocks_.size()) - 1, n, &noMemory);
    if (id != 0) return id;
  }
  if (error) *error = StoreError::NoMemory;
  return 0;
}

void RecordStore::ReleaseSlot(RecordId id) {
  int slot = 0;
  Block* block = BlockOf(id, &slot);
  block->ListOffsets();
  Block::SetBit(block->inUse, slot, false);
  Block::SetBit(block->reusable, slot, true);
  block->roomBound = std::max(block->roomBound, block->SearchRoom(slot));
  ++block->reusableCount;
  ++block->freeSlots;
  --count_;
}

RecordId RecordStore::AddRecord(RecordBuffer* buffer, StoreError* error) {
  EnsureRecordBuffer(buffer);
  if (fields_ != nullptr) {
    const int field = fields_->FindLastUpdateField();
    if (field >= 0) SetBufferField(buffer, field, StampNow());
  }
  MeasuredRecord measured;
  const std::uint32_t n = RecordBufferLength(buffer, &measured);
  return AddPacked(n, error,
                   [&](std::uint8_t* image) { PackRecord(*buffer, measured, image); });
}

template <typename Pack>
RecordId RecordStore::AddPacked(std::size_t n, StoreError* error, Pack pack) {
  if (n > kMaxDataLength) {
    if (error) *error = StoreError::TooLong;
    return 0;
  }
  const RecordId id = AllocRecord(n, error);
  if (id == 0) return 0;
  std::uint8_t* image = RecordData(id);
  pack(image);
  SetImageNextId(image, head_);
  head_ = id;
  return id;
}

int RecordStore::StampField() const {
  return fields_ != nullptr ? fields_->FindLastUpdateField() : -1;
}

RecordId RecordStore::AddRecord(FieldTexts& texts, int stampField, StoreError* error) {
  if (stampField >= 0) {
    texts.text[stampField] = StampNow();
    texts.filled |= 1u << stampField;
  }
  TextsImage aside;
  const std::size_t packed = aside.Pack(texts);
  const std::size_t n = packed != 0 ? packed : FieldTextsLength(texts);
  return AddPacked(n, error, [&](std::uint8_t* image) {
    if (packed != 0) {
      aside.CopyTo(image);
    } else {
      PackFieldTexts(texts, n, image);
    }
  });
}

RecordId RecordStore::InsertRawRecord(const std::uint8_t* image, std::size_t available,
                                      StoreError* error) {
  if (CheckStoredRecord(image, available) != ImageCheck::Ok) {
    if (error) *error = StoreError::BadImage;
    return 0;
  }
  const std::size_t n = ImageDataLength(image);
  const RecordId id = AllocRecord(n, error);
  if (id == 0) return 0;
  std::uint8_t* copy = RecordData(id);
  std::memcpy(copy, image, kRecordHeaderSize + n);
  SetImageNextId(copy, head_);
  head_ = id;
  return id;
}

int RecordStore::ReadRecord(RecordId id, RecordBuffer* buffer) const {
  const std::uint8_t* image = RecordData(id);
  if (image == nullptr) return 0;
  UnpackRecord(image, buffer);
  return 1;
}

int RecordStore::ReadField(RecordId id, int n, char* destination) const {
  const std::uint8_t* image = RecordData(id);
  if (image == nullptr || n < 0 || n >= kFieldCount) return 0;
  ReadStoredField(image, n, destination);
  return 1;
}

std::string_view RecordStore::FieldText(RecordId id, int n) const {
  const std::uint8_t* image = RecordData(id);
  if (image == nullptr || n < 0 || n >= kFieldCount) return {};
  return StoredFieldText(image, n);
}

void RecordStore::MoveCursorsPast(RecordId id, RecordId next) {
  std::lock_guard lock(cursorsMutex_);
  for (ChainCursor* cursor : cursors_) {
    if (cursor->position_ == id) cursor->position_ = next;
  }
}

int RecordStore::Unchain(RecordId id, RecordId previousHint) {
  if (!RecordExists(id)) return 0;
  const RecordId next = ImageNextId(RecordData(id));
  if (id == head_) {
    head_ = next;
    MoveCursorsPast(id, next);
    return 1;
  }
  if (previousHint != id) {
    if (std::uint8_t* previous = RecordData(previousHint);
        previous != nullptr && ImageNextId(previous) == id) {
      SetImageNextId(previous, next);
      MoveCursorsPast(id, next);
      return 1;
    }
  }
  // A chain longer than the record count has a loop: a fault, not a record.
  std::uint32_t steps = 0;
  for (RecordId current = head_; RecordExists(current);) {
    if (++steps > count_) {
      platform::GetCommandBus().Post([] {
        platform::MessageBoxRequest box;
        box.text = "Error unchaining record";
        box.icon = platform::MessageIcon::Error;
        box.foreground = true;
        platform::ShowMessageBox(box);
      });
      return 0;
    }
    std::uint8_t* image = RecordData(current);
    const RecordId following = ImageNextId(image);
    if (following == id) {
      SetImageNextId(image, next);
      MoveCursorsPast(id, next);
      return 1;
    }
    current = following;
  }
  return 0;
}

int RecordStore::DeleteRecord(RecordId id, RecordId previousHint) {
  if (!Unchain(id, previousHint)) return 0;
  ReleaseSlot(id);
  return 1;
}

int RecordStore::RemoveLink(RecordId id, unsigned i) {
  std::uint8_t* image = RecordData(id);
  if (image == nullptr) return 0;
  const std::size_t linksLength = ImageLinksLength(image);
  std::uint8_t* area = image + kRecordHeaderSize + FieldOffset(kLinksField, image);
  if (linksLength == 0 || LinksArea::Count(area) == 0) return 0;
  const std::size_t count = LinksArea::Count(area);
  const std::size_t dataLength = ImageDataLength(image);
  if (i >= count) {
    std::memset(area, 0, linksLength);
    SetImageDataLength(image, static_cast<std::uint16_t>(dataLength - linksLength));
    SetImageLinksLength(image, 0);
    return 1;
  }
  // Drop link i's text, then its length entry, which moves every text down by
  // the two bytes the entry took.
  std::size_t textStart = LinksArea::TextsOffset(count);
  for (std::size_t k = 0; k < i; ++k) textStart += LinksArea::LinkLength(area, k);
  const std::size_t removed = LinksArea::LinkLength(area, i);
  std::memmove(area + textStart, area + textStart + removed, linksLength - textStart - removed);
  const std::size_t entry = LinksArea::kHeadSize + 2 * i;
  std::memmove(area + entry, area + entry + 2, linksLength - removed - entry - 2);
  area[0] = static_cast<std::uint8_t>(count - 1);
  SetImageLinksLength(image, static_cast<std::uint16_t>(linksLength - removed - 2));
  SetImageDataLength(image, static_cast<std::uint16_t>(dataLength - removed - 2));
  return 1;
}

void RecordStore::Clear() {
  ReturnReadAhead();
  blocks_.clear();
  blocks_.shrink_to_fit();
  blocks_.reserve(10);
  head_ = 0;
  count_ = 0;
  std::lock_guard lock(cursorsMutex_);
  for (ChainCursor* cursor : cursors_) cursor->position_ = 0;
}

void RecordStore::DestroyHeap() {
  Clear();
  blocks_.shrink_to_fit();
}

namespace {

// A record with links cut short by the end of the file, its missing bytes
// zeros: it keeps the links that were read whole (none when the cut lies
// before them). False when the image is bad even so (its lengths do not fit
// its data, which no cut explains).
bool KeepLinksReadWhole(std::uint8_t* image, std::size_t bytesRead) {
  const std::size_t dataLength = ImageDataLength(image);
  const std::size_t linksOffset = FieldOffset(kLinksField, image);
  const std::size_t linksLength = ImageLinksLength(image);
  if (linksOffset + linksLength > dataLength) return false;
  std::uint8_t* area = image + kRecordHeaderSize + linksOffset;
  const std::size_t inArea = bytesRead > linksOffset ? bytesRead - linksOffset : 0;
  const std::size_t available = std::min(inArea, linksLength);
  std::size_t kept = 0;
  std::size_t textBytes = 0;
  if (available >= LinksArea::kHeadSize) {
    const std::size_t count = LinksArea::Count(area);
    const std::size_t textsAt = LinksArea::TextsOffset(count);
    // Lengths are trusted only while the whole table was read.
    const std::size_t tableRead =
        available >= textsAt ? count : (available - LinksArea::kHeadSize) / 2;
    std::size_t end = textsAt;
    for (; kept < tableRead; ++kept) {
      const std::size_t n = LinksArea::LinkLength(area, kept);
      if (n > kMaxLinkText || end + n > available) break;
      end += n;
      textBytes += n;
    }
    if (kept > 0) {
      // Drop the entries of the links not kept: the texts move down.
      const std::size_t newTextsAt = LinksArea::TextsOffset(kept);
      std::memmove(area + newTextsAt, area + textsAt, textBytes);
      area[0] = static_cast<std::uint8_t>(kept);
    }
  }
  const std::size_t newLength = kept > 0 ? LinksArea::TextsOffset(kept) + textBytes : 0;
  std::memset(area + newLength, 0, linksLength - newLength);
  SetImageLinksLength(image, static_cast<std::uint16_t>(newLength));
  return CheckStoredRecord(image, kRecordHeaderSize + dataLength) == ImageCheck::Ok;
}

}  // namespace

RecordId RecordStore::ReadStoredRecord(int kind, ByteReader& in, std::uint32_t* consumed,
                                       StoreError* error) {
  auto fail = [error](StoreError why) {
    if (error) *error = why;
    return RecordId{0};
  };
  if (consumed) *consumed = 0;
  std::uint8_t header[kRecordHeaderSize];
  const std::ptrdiff_t got = in.Read(header, sizeof header);
  if (got < 0) return fail(StoreError::ReadFailed);
  if (consumed) *consumed = static_cast<std::uint32_t>(got);
  if (got == 0) return fail(StoreError::EndOfFile);
  // Bytes after the last record that do not make a header.
  if (static_cast<std::size_t>(got) < kRecordHeaderSize) return fail(StoreError::DamagedEnd);

  if (kind == kFileKindQ72) {
    // Older layout: notes length at 30, data length at 32, no links.
    const std::uint16_t notes = LoadU16(header + 30);
    const std::uint16_t data = LoadU16(header + 32);
    StoreU16(header + kNotesLengthOffset, notes);
    StoreU16(header + kDataLengthOffset, data);
    StoreU16(header + kLinksLengthOffset, 0);
  }
  const std::size_t n = ImageDataLength(header);
  const RecordId id = AllocRecord(n, error);
  if (id == 0) return 0;
  std::uint8_t* image = RecordData(id);
  std::memcpy(image, header, kRecordHeaderSize);
  const std::ptrdiff_t data = in.Read(image + kRecordHeaderSize, n);
  if (data < 0) {
    ReleaseSlot(id);
    return fail(StoreError::ReadFailed);
  }
  if (consumed) *consumed += static_cast<std::uint32_t>(data);
  const bool cut = static_cast<std::size_t>(data) < n;
  // A record cut short by the end of the file keeps the bytes that were read.
  std::memset(image + kRecordHeaderSize + data, 0, n - static_cast<std::size_t>(data));
  // A link cut short would name a file that is not the one linked.
  const bool ok = cut && ImageLinksLength(image) != 0
                      ? KeepLinksReadWhole(image, static_cast<std::size_t>(data))
                      : CheckStoredRecord(image, kRecordHeaderSize + n) == ImageCheck::Ok;
  if (!ok) {
    ReleaseSlot(id);
    // A whole image is stepped over by its data length; a cut one ends the file.
    return fail(cut ? StoreError::DamagedEnd : StoreError::BadImage);
  }
  SetImageNextId(image, head_);
  head_ = id;
  if (error) *error = StoreError::None;
  return id;
}

// Every slot below each block's high water is in use and every block but the
// last is full: the next AllocRecord of any size appends at the last block's
// used end, or makes a new block when that one is full.
bool RecordStore::AppendsOnly() const {
  if (blocks_.empty()) return true;
  const std::uint64_t before = static_cast<std::uint64_t>(blocks_.size() - 1) * kSlotsPerBlock;
  return count_ == before + static_cast<std::uint64_t>(blocks_.back()->highWater);
}

void RecordStore::ReturnReadAhead() {
  if (ahead_ == 0) return;
  Block& block = *blocks_.back();
  run_->Unread(block.data.data() + block.usedEnd, ahead_);
  ahead_ = 0;
}

void RecordStore::BeginFileRecords(FileByteReader& in, int count) {
  run_ = &in;
  runLeft_ = count;
  ahead_ = 0;
}

void RecordStore::EndFileRecords() {
  ReturnReadAhead();
  run_ = nullptr;
  runLeft_ = 0;
}

// Reads at least need bytes more past the last block's used end (fewer only
// at the end of the file or on a failure), and as many as the next records
// of the run that the block keeps are likely to take. False when the block
// cannot grow to them.
bool RecordStore::ReadAhead(std::size_t need, std::size_t records) {
  constexpr std::size_t kMostAhead = std::size_t{1} << 20;
  Block& block = *blocks_.back();
  const std::size_t mean = runRecords_ != 0 ? runBytes_ / runRecords_ : 256;
  const std::size_t likely = std::min(records * mean, kMostAhead);
  const std::size_t want = std::max(need, likely > ahead_ ? likely - ahead_ : 0);
  const std::size_t expectedEnd = block.ExpectedEnd(mean);
  std::size_t take = want;
  if (!block.Reach(block.usedEnd + ahead_ + take, expectedEnd)) {
    take = need;
    if (!block.Reach(block.usedEnd + ahead_ + take, expectedEnd)) return false;
  }
  ahead_ += run_->ReadDirect(block.data.data() + block.usedEnd + ahead_, take);
  return true;
}

RecordId RecordStore::ReadFileRecord(int kind, std::uint32_t* consumed, StoreError* error) {
  FileByteReader& in = *run_;
  const std::size_t later = runLeft_ > 1 ? static_cast<std::size_t>(runLeft_ - 1) : 0;
  if (runLeft_ > 0) --runLeft_;
  // Whatever the fast way does not take, the reader's bytes, in order, give
  // to ReadStoredRecord.
  auto general = [&] {
    ReturnReadAhead();
    return ReadStoredRecord(kind, in, consumed, error);
  };
  if (!AppendsOnly()) return general();
  if (blocks_.empty() || blocks_.back()->highWater == kSlotsPerBlock) {
    // A new block only for a record that follows: its header decides.
    std::uint8_t header[kRecordHeaderSize];
    const std::size_t got = in.ReadDirect(header, sizeof header);
    in.Unread(header, got);
    if (got < kRecordHeaderSize || !AddBlock()) return general();
    // The block after this one gets its pages while this one is read into.
    const std::size_t mean = runRecords_ != 0 ? runBytes_ / runRecords_ : 256;
    BlockPages::PrepareNext(mean * kSlotsPerBlock);
  }
  const int blockNumber = static_cast<int>(blocks_.size()) - 1;
  Block& block = *blocks_[blockNumber];
  const std::size_t records =
      std::min<std::size_t>(kSlotsPerBlock - block.highWater, later + 1);
  if (ahead_ < kRecordHeaderSize && !ReadAhead(kRecordHeaderSize - ahead_, records)) {
    return general();
  }
  // The end of the file or a failure: ReadStoredRecord says which.
  if (ahead_ < kRecordHeaderSize) return general();
  // The older layout's header becomes the current one in place; the bytes
  // it changes are put back should the record be read the other way.
  constexpr std::size_t kConverted = kNotesLengthOffset;
  std::uint8_t original[kNextIdOffset - kConverted];
  const bool older = kind == kFileKindQ72;
  if (older) {
    std::uint8_t* header = block.data.data() + block.usedEnd;
    std::memcpy(original, header + kConverted, sizeof original);
    StoreU16(header + kNotesLengthOffset, LoadU16(original + 30 - kConverted));
    StoreU16(header + kDataLengthOffset, LoadU16(original + 32 - kConverted));
    StoreU16(header + kLinksLengthOffset, 0);
  }
  auto other = [&] {
    if (older) std::memcpy(block.data.data() + block.usedEnd + kConverted, original, sizeof original);
    return general();
  };
  const std::size_t whole =
      kRecordHeaderSize + ImageDataLength(block.data.data() + block.usedEnd);
  if (ahead_ < whole && !ReadAhead(whole - ahead_, records)) return other();
  // A record cut short by the end of the file, or a failure.
  if (ahead_ < whole) return other();
  std::uint8_t* image = block.data.data() + block.usedEnd;
  if (CheckStoredRecord(image, whole) != ImageCheck::Ok) return other();
  // The block's last slot: it shrinks to its used end, so the bytes past
  // this image go back first.
  if (block.highWater == kSlotsPerBlock - 1 && ahead_ > whole) {
    in.Unread(image + whole, ahead_ - whole);
    ahead_ = whole;
  }
  bool noMemory = false;
  const RecordId id = TryBlock(blockNumber, whole - kRecordHeaderSize, &noMemory);
  if (id == 0) return other();
  ahead_ -= whole;
  SetImageNextId(RecordData(id), head_);
  head_ = id;
  runBytes_ += whole;
  ++runRecords_;
  if (consumed) *consumed = static_cast<std::uint32_t>(whole);
  if (error) *error = StoreError::None;
  return id;
}

void PauseExclusiveHold(std::unique_lock<std::shared_mutex>& lock) {
  lock.unlock();
  // A reader woken by the unlock takes the lock within this time.
  std::this_thread::sleep_for(std::chrono::microseconds(100));
  lock.lock();
}

std::size_t RecordStore::MemoryBytes() const {
  std::size_t bytes = blocks_.capacity() * sizeof(blocks_[0]);
  for (const auto& block : blocks_) {
    bytes += sizeof(Block) + block->data.size() + block->offsets.capacity() * sizeof(std::uint32_t);
  }
  return bytes;
}

ChainCursor::ChainCursor(RecordStore& store, RecordId start) : store_(store), position_(start) {
  std::lock_guard lock(store_.cursorsMutex_);
  store_.cursors_.push_back(this);
}

ChainCursor::~ChainCursor() {
  std::lock_guard lock(store_.cursorsMutex_);
  std::erase(store_.cursors_, this);
}

void ChainCursor::Advance() {
  const std::uint8_t* image = store_.RecordData(position_);
  position_ = image != nullptr ? ImageNextId(image) : 0;
}

}  // namespace books
