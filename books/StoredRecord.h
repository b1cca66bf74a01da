#pragma once
// The stored record image and the unpacked RecordBuffer.
//
// Image: a 38-byte header (one length byte for each of fields 0-27, the 16-bit
// notes length, the 16-bit data length, the 16-bit links-area length and the
// 32-bit next id, little-endian), then the texts of fields 0-28 back to back
// without terminators, then the links area. The same bytes live in the store,
// in book files, on the clipboard and in network record blocks, so every
// header access goes through the byte helpers below, never a struct cast.

#include <cstddef>
#include <cstdint>

#include <memory>
#include <string_view>
#include "platform/LittleEndian.h"

namespace books {

using RecordId = std::int32_t;

inline constexpr int kFieldCount = 30;       // fields 0-29
inline constexpr int kShortFieldCount = 28;  // fields 0-27: one length byte each
inline constexpr int kNotesField = 28;
inline constexpr int kLinksField = 29;

inline constexpr std::size_t kMaxFieldText = 255;
inline constexpr std::size_t kMaxNotesText = 65535;
inline constexpr std::size_t kMaxLinks = 255;
inline constexpr std::size_t kMaxLinkText = 364;
inline constexpr std::size_t kMaxDataLength = 65535;

inline constexpr std::size_t kRecordHeaderSize = 38;
inline constexpr std::size_t kNotesLengthOffset = 28;
inline constexpr std::size_t kDataLengthOffset = 30;
inline constexpr std::size_t kLinksLengthOffset = 32;
inline constexpr std::size_t kNextIdOffset = 34;

using platform::LoadI32;
using platform::LoadU16;
using platform::LoadU32;
using platform::StoreI32;
using platform::StoreU16;
using platform::StoreU32;

// The header of a stored record, decoded.
struct RecordHeader {
  std::uint8_t fieldLength[kShortFieldCount] = {};
  std::uint16_t notesLength = 0;
  std::uint16_t dataLength = 0;
  std::uint16_t linksLength = 0;
  RecordId nextId = 0;

  static RecordHeader Read(const std::uint8_t* image);
  void Write(std::uint8_t* image) const;
};

// Direct access to the header of an image in place.
inline std::uint16_t ImageNotesLength(const std::uint8_t* image) {
  return LoadU16(image + kNotesLengthOffset);
}
inline std::uint16_t ImageDataLength(const std::uint8_t* image) {
  return LoadU16(image + kDataLengthOffset);
}
inline std::uint16_t ImageLinksLength(const std::uint8_t* image) {
  return LoadU16(image + kLinksLengthOffset);
}
inline RecordId ImageNextId(const std::uint8_t* image) {
  return LoadI32(image + kNextIdOffset);
}
inline void SetImageDataLength(std::uint8_t* image, std::uint16_t n) {
  StoreU16(image + kDataLengthOffset, n);
}
inline void SetImageLinksLength(std::uint8_t* image, std::uint16_t n) {
  StoreU16(image + kLinksLengthOffset, n);
}
inline void SetImageNextId(std::uint8_t* image, RecordId id) {
  StoreI32(image + kNextIdOffset, id);
}
// The stored length of field n (0-29) of an image.
std::size_t StoredFieldLength(const std::uint8_t* image, int n);

// Offset of field n's text within the data: the stored lengths of the fields
// before it, the notes counted with their full 16-bit length.
std::size_t FieldOffset(int n, const std::uint8_t* image);
std::size_t FieldOffset(int n, const RecordHeader& header);

// Exact sum of the stored lengths: fields 0-27, the notes and the links area.
std::uint32_t RecordDataLength(const std::uint8_t* image);

// Links area, field 29: count byte, reserved byte, a 16-bit length per link,
// then the link texts back to back.
struct LinksArea {
  static constexpr std::size_t kHeadSize = 2;
  static std::size_t Count(const std::uint8_t* area) { return area[0]; }
  static std::uint16_t LinkLength(const std::uint8_t* area, std::size_t i) {
    return LoadU16(area + kHeadSize + 2 * i);
  }
  // Where the link texts begin within the area.
  static std::size_t TextsOffset(std::size_t count) { return kHeadSize + 2 * count; }
};

// The unpacked record. Field pointer k names field k's text (k = 0-28) and,
// for k = 29, the first link text. Large (about 166 KB): keep it on the heap
// (NewRecordBuffer). A buffer value-initialised to zeros ("RecordBuffer{}") is
// valid: every operation points the field pointers at the buffer's own areas
// first when field pointer 0 does not point at its first text area.
struct RecordBuffer {
  RecordId nextId;
  std::int32_t totalLength;
  char* field[kFieldCount];
  char text[kShortFieldCount][kMaxFieldText + 1];
  char notes[kMaxNotesText + 3];
  std::uint32_t linkCount;
  char links[kMaxLinks][kMaxLinkText + 1];
};

// A cleared buffer with its field pointers set.
std::unique_ptr<RecordBuffer> NewRecordBuffer();
// Clears every text and count and sets the field pointers.
void ClearRecordBuffer(RecordBuffer* buffer);

RecordBuffer* InitRecordBuffer(RecordBuffer* buffer);
// Points the field pointers at the buffer's own areas unless they already do.
inline void EnsureRecordBuffer(RecordBuffer* buffer) {
  if (buffer->field[0] != buffer->text[0]) InitRecordBuffer(buffer);
}

// Text of field k (0-28) or link i of a buffer, cut at its limit (255 bytes
// for fields 0-27, 65,535 for the notes, 364 for a link).
std::string_view BufferFieldText(const RecordBuffer& buffer, int k);
std::string_view BufferLinkText(const RecordBuffer& buffer, std::size_t i);
// Sets field k (0-28) or appends a link; text beyond the limit is cut off.
// AddBufferLink returns false when the buffer already holds 255 links.
void SetBufferField(RecordBuffer* buffer, int k, std::string_view text);
bool AddBufferLink(RecordBuffer* buffer, std::string_view text);

// The texts of fields 0-28 of a record without links, each of known length
// (at most 255 bytes for fields 0-27, 65,535 for the notes): text[k] is field
// k's. Only the fields marked in `filled` (bit k for field k) are looked at,
// the others taking no room, so that a record of few fields costs only those.
struct FieldTexts {
  static constexpr std::uint32_t kAllFields = (1u << (kNotesField + 1)) - 1;
  std::string_view text[kNotesField + 1];
  std::uint32_t filled = kAllFields;
  // Set when each text may be read in whole 16-byte steps, its length rounded
  // up: it starts an area at least that long, as a RecordBuffer's do. Short
  // texts are then copied without a call per field.
  bool padded = false;
};

// The data length of the image of `texts`: the texts and the empty links
// area's two bytes. It may exceed kMaxDataLength: such a record cannot be stored.
std::size_t FieldTextsLength(const FieldTexts& texts);
// Writes the image of `texts` without links (the same bytes PackRecord gives
// a buffer of these texts) into an image with room for its dataLength, what
// FieldTextsLength gave, at most kMaxDataLength; the next id is left as it is.
void PackFieldTexts(const FieldTexts& texts, std::size_t dataLength, std::uint8_t* image);

// The image of texts put together aside, where packing gives its length:
// many small writes straight into the store's fresh memory cost more than one
// copy. Images longer than the area are packed in place (PackFieldTexts).
class TextsImage {
 public:
  // The data length of the image packed, or 0 when it does not fit.
  std::size_t Pack(const FieldTexts& texts);
  // Copies the image packed, all but the next id, which stays as it is.
  void CopyTo(std::uint8_t* image) const;

 private:
  static constexpr std::size_t kRoom = 1024;  // data bytes
  std::uint8_t area_[kRecordHeaderSize + kRoom + 16];
  std::size_t length_ = 0;
};

// A buffer's texts measured once, for packing after the store has found room.
struct MeasuredRecord {
  FieldTexts fields;
  std::size_t linkCount = 0;
  std::uint16_t linkLength[kMaxLinks];
  std::uint32_t length = 0;  // what RecordBufferLength returned
};

// Length that packing needs: the texts of fields 0-28, the first link-count
// links, plus 2 x count + 2. Stored in the buffer's total length and returned.
// Texts count up to their terminator or their limit; more than 255 links count
// as 255. The result may exceed kMaxDataLength: such a record cannot be stored.
std::uint32_t RecordBufferLength(RecordBuffer* buffer);
// The same, keeping what was measured for PackRecord.
std::uint32_t RecordBufferLength(RecordBuffer* buffer, MeasuredRecord* measured);

// Writes the header lengths and the data of a buffer into an image whose data
// area has room for RecordBufferLength bytes; the next id is left as it is.
// The buffer's total length must be set and at most kMaxDataLength.
void PackRecord(RecordBuffer* buffer, std::uint8_t* image);
// The same from the texts RecordBufferLength measured, the buffer unchanged since.
void PackRecord(const RecordBuffer& buffer, const MeasuredRecord& measured, std::uint8_t* image);

// Fills a buffer from an image that passed CheckStoredRecord (the store only
// holds such images). Every text is terminated and the link count is always
// written, so a reused buffer needs no clearing.
void UnpackRecord(const std::uint8_t* image, RecordBuffer* buffer);

// Field n's stored bytes in place (for 29: the raw links area).
std::string_view StoredFieldText(const std::uint8_t* image, int n);

// A stored text as every reader of texts takes it (the unpacked record, the
// index, the clipboard text, export): up to its first zero byte. Records cut
// short or pasted from outside may hold zeros.
inline std::string_view TextUpToZero(std::string_view text) {
  return text.substr(0, text.find('\0'));
}
// Copies field n's stored bytes and a terminating zero. The destination holds
// 256 bytes for fields 0-27 and 65,536 for fields 28 and 29.
void ReadStoredField(const std::uint8_t* image, int n, char* destination);

// Why an image from outside was refused.
enum class ImageCheck {
  Ok,
  ShortHeader,     // fewer than 38 bytes
  ShortData,       // the data length runs past the bytes available
  FieldsOverflow,  // fields, notes and links area do not fit in the data length
  BadLinksArea,    // links area inconsistent, or a link over 364 characters
};

// The check every receiver of images from outside (book files, clipboard,
// network) runs before it unpacks or inserts one. A bad image is refused whole.
ImageCheck CheckStoredRecord(const std::uint8_t* image, std::size_t available);

}  // namespace books
