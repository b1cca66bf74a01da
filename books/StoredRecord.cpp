/*
 * Converts records between an editable RecordBuffer with fixed text areas and a packed image: a
 * header of lengths, then the texts back to back and, last, a links area. Field positions are not
 * stored, so a lookup adds up the lengths that come before the field. Packing a buffer takes two
 * passes: measuring gives the data length to allocate for, then the pack step writes the image.
 * Texts of known length can go through FieldTexts instead. Unpacking and lookups take the header's
 * lengths as they stand, so an image from outside has to pass CheckStoredRecord first.
 */
#include "books/StoredRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace books {

RecordHeader RecordHeader::Read(const std::uint8_t* image) {
  RecordHeader header;
  std::memcpy(header.fieldLength, image, kShortFieldCount);
  header.notesLength = LoadU16(image + kNotesLengthOffset);
  header.dataLength = LoadU16(image + kDataLengthOffset);
  header.linksLength = LoadU16(image + kLinksLengthOffset);
  header.nextId = LoadI32(image + kNextIdOffset);
  return header;
}

// Writes the next id too, which the pack functions below leave alone: writing back a header read
// before the chain changed would restore the old link.
void RecordHeader::Write(std::uint8_t* image) const {
  std::memcpy(image, fieldLength, kShortFieldCount);
  StoreU16(image + kNotesLengthOffset, notesLength);
  StoreU16(image + kDataLengthOffset, dataLength);
  StoreU16(image + kLinksLengthOffset, linksLength);
  StoreI32(image + kNextIdOffset, nextId);
}

// Expects a valid field number; whatever lies past the notes field is answered with the links
// length.
std::size_t StoredFieldLength(const std::uint8_t* image, int n) {
  if (n < kShortFieldCount) return image[n];
  if (n == kNotesField) return ImageNotesLength(image);
  return ImageLinksLength(image);
}

namespace {

// Every check and field lookup sums the header's length bytes: eight at a
// time, in pairs added into 16-bit lanes (at most 3 x 510 each), the lanes
// summed by one multiply.
std::size_t SumOfLengthBytes(const std::uint8_t* lengths, int count) {
  constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  std::uint64_t lanes = 0;
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, lengths + k, sizeof word);
    lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
  }
  // The multiply adds the four lanes into the top 16 bits, which the shift brings down. Even 24
  // bytes of 255 give only 6,120, so no lane carries into the next.
  std::size_t sum = static_cast<std::size_t>((lanes * 0x0001000100010001ull) >> 48);
  for (; k < count; ++k) sum += lengths[k];
  return sum;
}

}  // namespace

// With lengths 3, 0 and 5 in fields 0 to 2, field 3 starts at 8. The links come after the notes,
// whose 16-bit length is not among the length bytes and is added separately.
std::size_t FieldOffset(int n, const std::uint8_t* image) {
  if (n <= kNotesField) return SumOfLengthBytes(image, n);
  return SumOfLengthBytes(image, kShortFieldCount) + ImageNotesLength(image);
}

std::size_t FieldOffset(int n, const RecordHeader& header) {
  if (n <= kNotesField) return SumOfLengthBytes(header.fieldLength, n);
  return SumOfLengthBytes(header.fieldLength, kShortFieldCount) + header.notesLength;
}

// Sums the parts in use. The header's own data length can be larger: a record packed without links
// has two spare bytes that count there but not here.
std::uint32_t RecordDataLength(const std::uint8_t* image) {
  return static_cast<std::uint32_t>(SumOfLengthBytes(image, kShortFieldCount) +
                                    ImageNotesLength(image) + ImageLinksLength(image));
}

std::unique_ptr<RecordBuffer> NewRecordBuffer() {
  auto buffer = std::make_unique<RecordBuffer>();
  InitRecordBuffer(buffer.get());
  return buffer;
}

void ClearRecordBuffer(RecordBuffer* buffer) {
  // This wipes the field pointers as well, so InitRecordBuffer has to follow.
  std::memset(static_cast<void*>(buffer), 0, sizeof(RecordBuffer));
  InitRecordBuffer(buffer);
}

// The pointers lead into this same buffer, so a bytewise copy would still point at the source's
// areas until it is initialised itself.
RecordBuffer* InitRecordBuffer(RecordBuffer* buffer) {
  for (int k = 0; k < kShortFieldCount; ++k) buffer->field[k] = buffer->text[k];
  buffer->field[kNotesField] = buffer->notes;
  buffer->field[kLinksField] = buffer->links[0];
  return buffer;
}

namespace {

std::size_t FieldLimit(int k) {
  return k < kShortFieldCount ? kMaxFieldText : kMaxNotesText;
}

// Caps the count, so that a buffer filled elsewhere with too high a number cannot lead the loops
// past the last link.
std::size_t LinkCountOf(const RecordBuffer& buffer) {
  return std::min<std::size_t>(buffer.linkCount, kMaxLinks);
}

}  // namespace

std::string_view BufferFieldText(const RecordBuffer& buffer, int k) {
  const char* text = k < kShortFieldCount ? buffer.text[k] : buffer.notes;
  if (text[0] == 0) return {text, 0};  // most fields are empty
  // The limit ends the scan even when the area holds no terminating zero.
  return {text, strnlen(text, FieldLimit(k))};
}

std::string_view BufferLinkText(const RecordBuffer& buffer, std::size_t i) {
  return {buffer.links[i], strnlen(buffer.links[i], kMaxLinkText)};
}

// Cuts a text that is too long without telling the caller. The area needs one byte beyond the
// limit for the terminating zero.
void SetBufferField(RecordBuffer* buffer, int k, std::string_view text) {
  EnsureRecordBuffer(buffer);
  const std::size_t n = std::min(text.size(), FieldLimit(k));
  char* area = k < kShortFieldCount ? buffer->text[k] : buffer->notes;
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (n != 0) std::memcpy(area, text.data(), n);
  area[n] = 0;
}

// Returns false only when the links are full; an overlong link is cut and still counts as added.
bool AddBufferLink(RecordBuffer* buffer, std::string_view text) {
  EnsureRecordBuffer(buffer);
  if (buffer->linkCount >= kMaxLinks) return false;
  const std::size_t n = std::min(text.size(), kMaxLinkText);
  char* slot = buffer->links[buffer->linkCount++];
  if (n != 0) std::memcpy(slot, text.data(), n);
  slot[n] = 0;
  return true;
}

namespace {

// Copies a text inline: most are a few bytes long, where a call to memcpy per
// field costs more than the copy. Overlapping moves of 16, 8, 4 bytes or
// single bytes cover the text exactly, touching no byte outside it.
inline void CopyText(std::uint8_t* to, const char* from, std::size_t n) {
  if (n > 64) {
    std::memcpy(to, from, n);
  } else if (n >= 16) {
    // For 20 bytes the loop copies 0-15 and the final move 4-19; the overlap writes the same bytes
    // twice.
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n != 0) {
    to[0] = static_cast<std::uint8_t>(from[0]);
    to[n / 2] = static_cast<std::uint8_t>(from[n / 2]);
    to[n - 1] = static_cast<std::uint8_t>(from[n - 1]);
  }
}

// Being the largest size_t, it also serves as the default textsLimit, which no offset can exceed.
constexpr std::size_t kTextsDoNotFit = ~std::size_t{0};

// Fields 0-28 of an image whose data area holds dataLength bytes, all of
// them written after the texts: every header length (zero for the fields not
// filled), then the filled texts back to back. Padded texts go in 16-byte
// steps while the steps stay inside the data area; what a step writes past
// its text, the texts and bytes after it overwrite. Returns the bytes
// written, or kTextsDoNotFit as soon as the texts would pass textsLimit.
std::size_t PackTexts(const FieldTexts& texts, std::size_t dataLength, std::uint8_t* image,
                      std::size_t textsLimit = kTextsDoNotFit) {
  std::uint8_t* data = image + kRecordHeaderSize;
  std::memset(image, 0, kShortFieldCount);
  StoreU16(image + kNotesLengthOffset, 0);
  std::size_t offset = 0;
  // Takes the lowest set bit and then clears it, so fields are packed in ascending order, the
  // order in which FieldOffset adds up their lengths.
  for (std::uint32_t m = texts.filled & FieldTexts::kAllFields; m != 0; m &= m - 1) {
    const int k = std::countr_zero(m);
    const std::size_t n = texts.text[k].size();
    if (n == 0) continue;  // most fields are empty
    if (offset + n > textsLimit) return kTextsDoNotFit;
    if (k < kShortFieldCount) {
      image[k] = static_cast<std::uint8_t>(n);
    } else {
      StoreU16(image + kNotesLengthOffset, static_cast<std::uint16_t>(n));
    }
    const char* from = texts.text[k].data();
    // A text of 17 bytes takes two steps and writes 32, which is 15 past its end and the worst
    // case. The source must be readable that far too, which is what padded promises.
    if (texts.padded && offset + n + 15 <= dataLength) {
      for (std::size_t i = 0; i < n; i += 16) std::memcpy(data + offset + i, from + i, 16);
    } else {
      CopyText(data + offset, from, n);
    }
    offset += n;
  }
  return offset;
}

// The measured texts are views into the buffer, so it must stay alive and unchanged until the
// image is packed.
std::uint32_t MeasureBuffer(const RecordBuffer& buffer, MeasuredRecord* measured) {
  std::size_t total = 0;
  for (int k = 0; k <= kNotesField; ++k) {
    measured->fields.text[k] = BufferFieldText(buffer, k);
    total += measured->fields.text[k].size();
  }
  measured->fields.filled = FieldTexts::kAllFields;
  measured->fields.padded = true;  // the buffer's own areas
  const std::size_t count = LinkCountOf(buffer);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = BufferLinkText(buffer, i).size();
    measured->linkLength[i] = static_cast<std::uint16_t>(n);
    total += n;
  }
  measured->linkCount = count;
  // Two bytes per link for its length and two for the area's head; without links those last two
  // are the spare bytes. Links of 10, 20 and 30 bytes add 60 + 6 + 2 = 68.
  total += 2 * count + 2;
  measured->length = static_cast<std::uint32_t>(total);
  return measured->length;
}

void PackMeasured(const RecordBuffer& buffer, const MeasuredRecord& measured,
                  std::size_t dataLength, std::uint8_t* image) {
  std::uint8_t* data = image + kRecordHeaderSize;
  SetImageDataLength(image, static_cast<std::uint16_t>(dataLength));
  SetImageLinksLength(image, 0);
  std::size_t offset = PackTexts(measured.fields, dataLength, image);

  const std::size_t count = measured.linkCount;
  if (count != 0) {
    std::uint8_t* area = data + offset;
    area[0] = static_cast<std::uint8_t>(count);
    area[1] = 0;
    std::size_t place = LinksArea::TextsOffset(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t n = measured.linkLength[i];
      StoreU16(area + LinksArea::kHeadSize + 2 * i, static_cast<std::uint16_t>(n));
      std::memcpy(area + place, buffer.links[i], n);
      place += n;
    }
    SetImageLinksLength(image, static_cast<std::uint16_t>(place));
    offset += place;
  }
  // The spare bytes of a record without links are zeroed, so that an image
  // copied out whole (clipboard, network) carries no stale bytes.
  if (dataLength > offset) std::memset(data + offset, 0, dataLength - offset);
}

}  // namespace

std::size_t FieldTextsLength(const FieldTexts& texts) {
  std::size_t total = 2;
  for (std::uint32_t m = texts.filled & FieldTexts::kAllFields; m != 0; m &= m - 1) {
    total += texts.text[std::countr_zero(m)].size();
  }
  return total;
}

// dataLength is the room available, at least FieldTextsLength, and only bounds the 16-byte steps.
// The header gets the length really used, the texts plus the two spare bytes.
void PackFieldTexts(const FieldTexts& texts, std::size_t dataLength, std::uint8_t* image) {
  const std::size_t offset = PackTexts(texts, dataLength, image);
  std::uint8_t* data = image + kRecordHeaderSize;
  data[offset] = 0;
  data[offset + 1] = 0;
  SetImageDataLength(image, static_cast<std::uint16_t>(offset + 2));
  SetImageLinksLength(image, 0);
}

std::size_t TextsImage::Pack(const FieldTexts& texts) {
  // The limit keeps two bytes for the spare pair. The 16 extra bytes of room let padded texts use
  // the 16-byte steps right up to that limit.
  const std::size_t offset = PackTexts(texts, kRoom + 16, area_, kRoom - 2);
  // Zero cannot be mistaken for a packed record, since even one without texts has length 2.
  if (offset == kTextsDoNotFit) return length_ = 0;
  std::uint8_t* data = area_ + kRecordHeaderSize;
  data[offset] = 0;
  data[offset + 1] = 0;
  length_ = offset + 2;
  SetImageDataLength(area_, static_cast<std::uint16_t>(length_));
  SetImageLinksLength(area_, 0);
  return length_;
}

void TextsImage::CopyTo(std::uint8_t* image) const {
  // Stops short of the next id, which Pack never sets, so the destination keeps its own.
  std::memcpy(image, area_, kNextIdOffset);
  std::memcpy(image + kRecordHeaderSize, area_ + kRecordHeaderSize, length_);
}

std::uint32_t RecordBufferLength(RecordBuffer* buffer) {
  MeasuredRecord measured;
  return RecordBufferLength(buffer, &measured);
}

std::uint32_t RecordBufferLength(RecordBuffer* buffer, MeasuredRecord* measured) {
  EnsureRecordBuffer(buffer);
  const std::uint32_t total = MeasureBuffer(*buffer, measured);
  buffer->totalLength = static_cast<std::int32_t>(total);
  return total;
}

// The data length comes from totalLength, not from the new measurement, so RecordBufferLength must
// have run since the buffer last changed.
void PackRecord(RecordBuffer* buffer, std::uint8_t* image) {
  EnsureRecordBuffer(buffer);
  MeasuredRecord measured;
  MeasureBuffer(*buffer, &measured);
  PackMeasured(*buffer, measured, static_cast<std::uint32_t>(buffer->totalLength), image);
}

void PackRecord(const RecordBuffer& buffer, const MeasuredRecord& measured, std::uint8_t* image) {
  PackMeasured(buffer, measured, measured.length, image);
}

// Copies by the image's lengths without checking them. The resulting totalLength is the sum of
// those lengths, without spare bytes, so it can be 2 less than what RecordBufferLength gives for
// the same record.
void UnpackRecord(const std::uint8_t* image, RecordBuffer* buffer) {
  EnsureRecordBuffer(buffer);
  const std::uint8_t* data = image + kRecordHeaderSize;
  buffer->nextId = ImageNextId(image);
  std::size_t total = 0;
  std::size_t offset = 0;
  for (int k = 0; k < kShortFieldCount; ++k) {
    const std::size_t n = image[k];
    std::memcpy(buffer->text[k], data + offset, n);
    buffer->text[k][n] = 0;
    offset += n;
  }
  total += offset;
  const std::size_t notes = ImageNotesLength(image);
  std::memcpy(buffer->notes, data + offset, notes);
  buffer->notes[notes] = 0;
  offset += notes;
  total += notes;

  buffer->linkCount = 0;
  // The links field pointer leads here, so a record without links must not show the previous
  // record's first link.
  buffer->links[0][0] = 0;
  const std::size_t linksLength = ImageLinksLength(image);
  if (linksLength != 0) {
    const std::uint8_t* area = data + offset;
    const std::size_t count = LinksArea::Count(area);
    std::size_t place = LinksArea::TextsOffset(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t n = LinksArea::LinkLength(area, i);
      std::memcpy(buffer->links[i], area + place, n);
      buffer->links[i][n] = 0;
      place += n;
    }
    buffer->linkCount = static_cast<std::uint32_t>(count);
    total += linksLength;
  }
  buffer->totalLength = static_cast<std::int32_t>(total);
}

// The view points into the image and has no terminating zero. For the links field it covers the
// raw area, head and length table included.
std::string_view StoredFieldText(const std::uint8_t* image, int n) {
  const char* data = reinterpret_cast<const char*>(image + kRecordHeaderSize);
  return {data + FieldOffset(n, image), StoredFieldLength(image, n)};
}

void ReadStoredField(const std::uint8_t* image, int n, char* destination) {
  const std::string_view text = StoredFieldText(image, n);
  std::memcpy(destination, text.data(), text.size());
  destination[text.size()] = 0;
}

ImageCheck CheckStoredRecord(const std::uint8_t* image, std::size_t available) {
  if (available < kRecordHeaderSize) return ImageCheck::ShortHeader;
  const std::size_t dataLength = ImageDataLength(image);
  // The header check above keeps this subtraction from wrapping around.
  if (dataLength > available - kRecordHeaderSize) return ImageCheck::ShortData;
  const std::size_t linksOffset = FieldOffset(kLinksField, image);
  const std::size_t linksLength = ImageLinksLength(image);
  // Unused bytes after the fields are accepted, as a record without links has them.
  if (linksOffset + linksLength > dataLength) return ImageCheck::FieldsOverflow;
  if (linksLength == 0) return ImageCheck::Ok;

  const std::uint8_t* area = image + kRecordHeaderSize + linksOffset;
  if (linksLength < LinksArea::kHeadSize) return ImageCheck::BadLinksArea;
  const std::size_t count = LinksArea::Count(area);
  std::size_t expected = LinksArea::TextsOffset(count);
  // The whole length table must lie inside the area before the loop reads from it.
  if (expected > linksLength) return ImageCheck::BadLinksArea;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = LinksArea::LinkLength(area, i);
    // A longer link would not fit its slot when UnpackRecord copies it.
    if (n > kMaxLinkText) return ImageCheck::BadLinksArea;
    expected += n;
  }
  // The area must be filled exactly: links of 5 and 7 bytes need 2 + 4 + 12 = 18, and 17 or 19 is
  // refused.
  return expected == linksLength ? ImageCheck::Ok : ImageCheck::BadLinksArea;
}

}  // namespace books
