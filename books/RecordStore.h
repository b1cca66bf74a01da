#pragma once
// The in-memory records of one book: stored-record images in blocks of 1400
// slots, chained newest first through each image's next id.
//
// Locking: the store's operations take no lock themselves. Every caller holds
// Mutex(): shared (std::shared_lock) for reads (RecordData, RecordExists,
// ReadRecord, ReadField, FieldText, Head, RecordCount, walks), exclusive
// (std::unique_lock) for everything that changes the store. Workers take it
// exclusively in short batches so that the user-interface thread never waits
// long. A pointer from RecordData stays valid only while the lock is held and
// no record is added.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "books/ByteReader.h"
#include "books/FieldFormat.h"
#include "books/StoredRecord.h"

namespace books {

// The kinds of file that the book file's kind check tells apart.
enum BookFileKind : int {
  kFileKindUnknown = 0,
  kFileKindSchedule = 1,
  kFileKindQ72 = 4,       // older books: older header and record layout
  kFileKindNoStatus = 5,  // the file's status cannot be read
  kFileKindQ73 = 6,
};

// Why an operation that returned 0 failed.
enum class StoreError {
  None,
  TooLong,  // the packed data would exceed 65,535 bytes
  NoMemory,
  BadImage,    // an image from outside failed CheckStoredRecord; from a book
               // file it was read whole, and the next image follows it
  ReadFailed,  // the file could not be read
  EndOfFile,   // no further record (ReadStoredRecord)
  DamagedEnd,  // the file ends inside a record that cannot be kept
};

// "%02u/%02u/%02u - %02u:%02u:%02u": month, day, the last two digits of the
// year, hour, minute, second of the local time (platform clock, which tests
// can fix). Always 19 characters, what the date-time mask holds; readers take
// the year as DateStamp.h says.
std::string RecordDateStamp();

class ChainCursor;
class FileByteReader;

// Lets go of the store between two batches of a worker that holds it alone,
// long enough for a reader that waits (the window painting its rows) to have
// its turn: taken back at once, the lock goes to the worker again before the
// woken reader runs, and the window can wait for a whole run.
void PauseExclusiveHold(std::unique_lock<std::shared_mutex>& lock);

class RecordStore {
 public:
  static constexpr int kSlotsPerBlock = 1400;
  static constexpr std::size_t kBlockGrowth = 193200;  // 1400 x 138

  // fields: the book's field definitions (for the Last Update stamp); may be
  // null for a store that stamps nothing. They must outlive the store.
  explicit RecordStore(const BookFields* fields = nullptr);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  std::shared_mutex& Mutex() const { return mutex_; }

  // Packs the buffer as a new record at the head, after stamping the book's
  // Last Update field (the caller's buffer receives the stamp). 0 on failure.
  RecordId AddRecord(RecordBuffer* buffer, StoreError* error = nullptr);
  // The field AddRecord stamps with the Last Update time; -1 for none.
  int StampField() const;
  // AddRecord for a record without links from texts of known length: the
  // image AddRecord packs from a buffer of those texts. The stamp goes into
  // `texts`, viewing text kept until this thread's next add. stampField is
  // what StampField() gives, looked up once by a caller that adds many
  // records in one hold of the lock.
  RecordId AddRecord(FieldTexts& texts, int stampField, StoreError* error = nullptr);
  // A slot with room for an image of n data bytes, not written, not chained.
  RecordId AllocRecord(std::size_t n, StoreError* error = nullptr);
  // Checks an image from outside (clipboard, network) and inserts a copy at
  // the head; it keeps the date stamps it carries. 0 when refused.
  RecordId InsertRawRecord(const std::uint8_t* image, std::size_t available,
                           StoreError* error = nullptr);

  std::uint8_t* RecordData(RecordId id);
  const std::uint8_t* RecordData(RecordId id) const;
  bool RecordExists(RecordId id) const;
  // 1 after unpacking the record, 0 when there is no such record.
  int ReadRecord(RecordId id, RecordBuffer* buffer) const;
  // 1 after copying field n's text and a terminating zero into destination
  // (256 bytes for fields 0-27, 65,536 for 28 and 29), 0 when no such record.
  int ReadField(RecordId id, int n, char* destination) const;
  // Field n's text in place; empty when there is no such record.
  std::string_view FieldText(RecordId id, int n) const;

  // Takes the record out of the chain and frees its slot: 1, or 0 when the id
  // names no record in the chain. previousHint, when it is the record's
  // predecessor in the chain, saves the walk (bulk changes walk in order).
  int DeleteRecord(RecordId id, RecordId previousHint = 0);
  int Unchain(RecordId id, RecordId previousHint = 0);
  // Removes link i, or every link when i is at or beyond the count: 1; 0 when
  // there is no such record or it has no links.
  int RemoveLink(RecordId id, unsigned i);

  RecordId Head() const { return head_; }
  void SetHead(RecordId id) { head_ = id; }
  std::uint32_t RecordCount() const { return count_; }
  void Clear();
  void DestroyHeap();

  // Reads one stored record from a book file (kind 4: the older layout) and
  // puts it at the head. 0 at the end of the file or on a fault (error says
  // which). consumed receives the bytes taken from the reader. A record cut
  // short by the end of the file is kept with the bytes read, and with the
  // links read whole when its links area was cut (DamagedEnd when its lengths
  // do not fit even so). An image read whole that fails CheckStoredRecord is
  // refused (BadImage) with its bytes consumed, so the next call reads the
  // image after it.
  RecordId ReadStoredRecord(int kind, ByteReader& in, std::uint32_t* consumed,
                            StoreError* error = nullptr);

  // Reading a book file straight into the blocks. Between BeginFileRecords
  // and EndFileRecords, within one hold of the exclusive lock, ReadFileRecord
  // gives what ReadStoredRecord over the reader would, the same records, ids,
  // byte counts and errors: the file's bytes go from the system into the
  // block that keeps them, and those read ahead of the records go back to the
  // reader at the end. count: the calls the caller means to make (it sizes
  // the reads).
  void BeginFileRecords(FileByteReader& in, int count);
  RecordId ReadFileRecord(int kind, std::uint32_t* consumed, StoreError* error = nullptr);
  void EndFileRecords();

  // Bytes held for records: block data areas and slot tables.
  std::size_t MemoryBytes() const;

 private:
  friend class ChainCursor;
  struct Block;

  Block* BlockOf(RecordId id, int* slot) const;
  RecordId TryBlock(int blockNumber, std::size_t n, bool* noMemory);
  // Allocates a slot for n data bytes, has pack write the image there and
  // puts it at the head; TooLong past the largest record.
  template <typename Pack>
  RecordId AddPacked(std::size_t n, StoreError* error, Pack pack);
  bool AddBlock();
  bool AppendsOnly() const;
  void ReturnReadAhead();
  bool ReadAhead(std::size_t need, std::size_t records);
  void ReleaseSlot(RecordId id);
  void MoveCursorsPast(RecordId id, RecordId next);

  const BookFields* fields_;
  std::vector<std::unique_ptr<Block>> blocks_;
  RecordId head_ = 0;
  std::uint32_t count_ = 0;
  mutable std::shared_mutex mutex_;
  std::mutex cursorsMutex_;
  std::vector<ChainCursor*> cursors_;
  // A run of ReadFileRecord: its reader, the calls still expected, the bytes
  // read past the last block's used end, and the images read so far.
  FileByteReader* run_ = nullptr;
  int runLeft_ = 0;
  std::size_t ahead_ = 0;
  std::uint64_t runBytes_ = 0;
  std::uint64_t runRecords_ = 0;
};

// A position in a walk over the chain that survives other threads' deletions
// between the walker's lock batches: when the record it names is unchained,
// it moves on to that record's successor. Create it, read it and advance it
// while holding the store's lock (shared is enough).
class ChainCursor {
 public:
  ChainCursor(RecordStore& store, RecordId start);
  ~ChainCursor();
  ChainCursor(const ChainCursor&) = delete;
  ChainCursor& operator=(const ChainCursor&) = delete;

  RecordId Position() const { return position_; }
  // Moves to the next record of the chain (0 at the end).
  void Advance();

 private:
  friend class RecordStore;
  RecordStore& store_;
  RecordId position_;
};

}  // namespace books
