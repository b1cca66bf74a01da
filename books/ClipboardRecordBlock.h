#pragma once
// The two clipboard forms of records: the "Cardroll" block that carries
// stored-record images between books (and between copies of the program),
// and the plain text of one record.
//
// Block, little-endian: i32 record count, 12 zero bytes, the images back to
// back (each 38 header bytes and its data length of bytes; the next id keeps
// its value from the source book and means nothing to the reader), then 88
// zero bytes. Size: 104 + the sum of (38 + data length).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "books/RecordStore.h"
#include "books/StoredRecord.h"

namespace books {

inline constexpr std::size_t kClipboardBlockHeadSize = 16;  // count and 12 reserved bytes
inline constexpr std::size_t kClipboardBlockTrailSize = 88;

// Builds the block of the records named by ids, in that order. Ids that name
// no record are left out; the count says how many images the block holds.
// The caller holds the store's lock (shared is enough). Throws std::bad_alloc
// when the block cannot be allocated.
std::vector<std::uint8_t> BuildClipboardBlock(const RecordStore& store,
                                              const std::vector<RecordId>& ids);

// The plain text of one record: every non-empty text of fields 0-28 and then
// its first link, each followed by "\n".
std::string ClipboardRecordText(const RecordBuffer& buffer);

// Why a block from the clipboard was refused.
enum class ClipboardBlockError {
  None,
  Short,      // shorter than the head and the trailing zero bytes
  BadCount,   // negative, or more records than the block could hold
  BadRecord,  // a record failed the stored-record check (see imageCheck)
};

// The outcome of checking a block, and where its images start.
struct ClipboardBlockCheck {
  ClipboardBlockError error = ClipboardBlockError::None;
  std::int32_t count = 0;
  std::int32_t badRecord = 0;  // 1-based number of the record refused
  ImageCheck imageCheck = ImageCheck::Ok;
  std::vector<std::size_t> offsets;  // of each image, in block order

  bool Ok() const { return error == ClipboardBlockError::None; }
};

// Checks the count and every image (CheckStoredRecord) against the block's
// real size before anything is taken from it: the images must end before the
// 88 trailing bytes (which are not read).
ClipboardBlockCheck CheckClipboardBlock(const std::uint8_t* block, std::size_t size);

// The line that says what was wrong with a refused block.
std::string ClipboardBlockErrorText(const ClipboardBlockCheck& check, std::size_t size);

}  // namespace books
