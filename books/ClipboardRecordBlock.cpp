/*
 * Builds, checks and describes the clipboard form of records. BuildClipboardBlock copies stored
 * images between a head and a zero trailer; CheckClipboardBlock walks such a block and returns the
 * offset of each image, or the reason for refusing it, which ClipboardBlockErrorText turns into a
 * sentence. ClipboardRecordText is separate and works from a record buffer, not from images.
 */
#include "books/ClipboardRecordBlock.h"

#include <cstring>

namespace books {

std::vector<std::uint8_t> BuildClipboardBlock(const RecordStore& store,
                                              const std::vector<RecordId>& ids) {
  // The first pass sizes the block and the second fills it, so the store must not change in
  // between. Two records with 10 and 20 data bytes give 104 + 48 + 58 = 210. An id listed twice is
  // counted and copied twice.
  std::size_t size = kClipboardBlockHeadSize + kClipboardBlockTrailSize;
  std::int32_t count = 0;
  for (const RecordId id : ids) {
    const std::uint8_t* image = store.RecordData(id);
    if (image == nullptr) continue;
    size += kRecordHeaderSize + ImageDataLength(image);
    ++count;
  }
  // The zero fill supplies the reserved head bytes and the trailer, which are not written again.
  std::vector<std::uint8_t> block(size, 0);
  StoreI32(block.data(), count);
  std::size_t at = kClipboardBlockHeadSize;
  for (const RecordId id : ids) {
    const std::uint8_t* image = store.RecordData(id);
    if (image == nullptr) continue;
    const std::size_t n = kRecordHeaderSize + ImageDataLength(image);
    std::memcpy(block.data() + at, image, n);
    at += n;
  }
  return block;
}

std::string ClipboardRecordText(const RecordBuffer& buffer) {
  std::string text;
  for (int k = 0; k <= kNotesField; ++k) {
    const std::string_view field = BufferFieldText(buffer, k);
    if (field.empty()) continue;
    text.append(field);
    text.push_back('\n');
  }
  // The count is tested before link 0 is asked for, as a record may have no links.
  if (buffer.linkCount > 0) {
    const std::string_view link = BufferLinkText(buffer, 0);
    if (!link.empty()) {
      text.append(link);
      text.push_back('\n');
    }
  }
  return text;
}

ClipboardBlockCheck CheckClipboardBlock(const std::uint8_t* block, std::size_t size) {
  ClipboardBlockCheck check;
  // Also keeps the subtractions below from wrapping round, since sizes are unsigned.
  if (block == nullptr || size < kClipboardBlockHeadSize + kClipboardBlockTrailSize) {
    check.error = ClipboardBlockError::Short;
    return check;
  }
  // The images lie between the head and the trailing zero bytes: were the
  // trailer taken for images, its zeros would read as empty records.
  const std::size_t end = size - kClipboardBlockTrailSize;
  const std::int32_t count = LoadI32(block);
  // Stored before it is judged, so that the error text can quote a refused count. For a block of
  // 210 bytes, end is 122 and (122 - 16) / 38 gives at most 2 records.
  check.count = count;
  // Every image takes at least its 38 header bytes: a larger count cannot be
  // true, and is refused before anything is reserved for it.
  if (count < 0 ||
      static_cast<std::size_t>(count) > (end - kClipboardBlockHeadSize) / kRecordHeaderSize) {
    check.error = ClipboardBlockError::BadCount;
    return check;
  }
  check.offsets.reserve(static_cast<std::size_t>(count));
  std::size_t at = kClipboardBlockHeadSize;
  for (std::int32_t i = 0; i < count; ++i) {
    // Each image is checked against the bytes left before the trailer, and its data length is used
    // to step forward just after it has passed.
    const ImageCheck image = CheckStoredRecord(block + at, end - at);
    if (image != ImageCheck::Ok) {
      check.error = ClipboardBlockError::BadRecord;
      check.badRecord = i + 1;
      check.imageCheck = image;
      // A refused block hands out no offsets, not even those of the good records before the bad
      // one.
      check.offsets.clear();
      return check;
    }
    check.offsets.push_back(at);
    at += kRecordHeaderSize + ImageDataLength(block + at);
  }
  return check;
}

std::string ClipboardBlockErrorText(const ClipboardBlockCheck& check, std::size_t size) {
  switch (check.error) {
    case ClipboardBlockError::None:
      return {};
    case ClipboardBlockError::Short:
      return "The clipboard data is too short (" + std::to_string(size) +
             " bytes) to hold its record count and trailing zero bytes.";
    case ClipboardBlockError::BadCount:
      return "The clipboard data claims " + std::to_string(check.count) + " records, which its " +
             std::to_string(size) + " bytes cannot hold.";
    // Leaves the switch, because this text needs the record number and the reason from imageCheck.
    case ClipboardBlockError::BadRecord:
      break;
  }
  std::string text = "Record " + std::to_string(check.badRecord) + " on the clipboard ";
  switch (check.imageCheck) {
    case ImageCheck::ShortHeader:
      return text + "is cut off in its header.";
    case ImageCheck::ShortData:
      return text + "runs past the end of the clipboard data.";
    case ImageCheck::FieldsOverflow:
      return text + "has fields that do not fit in its data length.";
    case ImageCheck::BadLinksArea:
      return text + "has damaged links or a link longer than 364 characters.";
    case ImageCheck::Ok:
      break;
  }
  return text + "is damaged.";
}

}  // namespace books
