#include "books/StoredRecord.h"

#include <algorithm>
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

void RecordHeader::Write(std::uint8_t* image) const {
  std::memcpy(image, fieldLength, kShortFieldCount);
  StoreU16(image + kNotesLengthOffset, notesLength);
  StoreU16(image + kDataLengthOffset, dataLength);
  StoreU16(image + kLinksLengthOffset, linksLength);
  StoreI32(image + kNextIdOffset, nextId);
}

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
  std::size_t sum = static_cast<std::size_t>((lanes * 0x0001000100010001ull) >> 48);
  for (; k < count; ++k) sum += lengths[k];
  return sum;
}

}  // namespace

std::size_t FieldOffset(int n, const std::uint8_t* image) {
  if (n <= kNotesField) return SumOfLengthBytes(image, n);
  return SumOfLengthBytes(image, kShortFieldCount) + ImageNotesLength(image);
}

std::size_t FieldOffset(int n, const RecordHeader& header) {
  if (n <= kNotesField) return SumOfLengthBytes(header.fieldLength, n);
  return SumOfLengthBytes(header.fieldLength, kShortFieldCount) + header.notesLength;
}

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
  std::memset(static_cast<void*>(buffer), 0, sizeof(RecordBuffer));
  InitRecordBuffer(buffer);
}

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

std::size_t LinkCountOf(const RecordBuffer& buffer) {
  return std::min<std::size_t>(buffer.linkCount, kMaxLinks);
}

}  // namespace

std::string_view BufferFieldText(const RecordBuffer& buffer, int k) {
  const char* text = k < kShortFieldCount ? buffer.text[k] : buffer.notes;
  if (text[0] == 0) return {text, 0};  // most fields are empty
  return {text, strnlen(text, FieldLimit(k))};
}

std::string_view BufferLinkText(const RecordBuffer& buffer, std::size_t i) {
  return {buffer.links[i], strnlen(buffer.links[i], kMaxLinkText)};
}

void SetBufferField(RecordBuffer* buffer, int k, std::string_view text) {
  EnsureRecordBuffer(buffer);
  const std::size_t n = std::min(text.size(), FieldLimit(k));
  char* area = k < kShortFieldCount ? buffer->text[k] : buffer->notes;
  if (n != 0) std::memcpy(area, text.data(), n);
  area[n] = 0;
}

bool AddBufferLink(RecordBuffer* buffer, std::string_view text) {
  EnsureRecordBuffer(buffer);
  if (buffer->linkCount >= kMaxLinks) return false;
  const std::size_t n = std::min(text.size(), kMaxLinkText);
  char* slot = buffer->links[buffer->linkCount++];
  if (n != 0) std::memcpy(slot, text.data(), n);
  slot[n] = 0;
  return true;
}

std::uint32_t RecordBufferLength(RecordBuffer* buffer) {
  EnsureRecordBuffer(buffer);
  std::size_t total = 0;
  for (int k = 0; k <= kNotesField; ++k) total += BufferFieldText(*buffer, k).size();
  const std::size_t count = LinkCountOf(*buffer);
  for (std::size_t i = 0; i < count; ++i) total += BufferLinkText(*buffer, i).size();
  total += 2 * count + 2;
  buffer->totalLength = static_cast<std::int32_t>(total);
  return static_cast<std::uint32_t>(total);
}

void PackRecord(RecordBuffer* buffer, std::uint8_t* image) {
  EnsureRecordBuffer(buffer);
  std::uint8_t* data = image + kRecordHeaderSize;
  const std::size_t dataLength = static_cast<std::uint32_t>(buffer->totalLength);
  SetImageDataLength(image, static_cast<std::uint16_t>(dataLength));
  SetImageLinksLength(image, 0);

  std::size_t offset = 0;
  for (int k = 0; k < kShortFieldCount; ++k) {
    const std::string_view text = BufferFieldText(*buffer, k);
    image[k] = static_cast<std::uint8_t>(text.size());
    std::memcpy(data + offset, text.data(), text.size());
    offset += text.size();
  }
  const std::string_view notes = BufferFieldText(*buffer, kNotesField);
  StoreU16(image + kNotesLengthOffset, static_cast<std::uint16_t>(notes.size()));
  std::memcpy(data + offset, notes.data(), notes.size());
  offset += notes.size();

  const std::size_t count = LinkCountOf(*buffer);
  if (count != 0) {
    std::uint8_t* area = data + offset;
    area[0] = static_cast<std::uint8_t>(count);
    area[1] = 0;
    std::size_t place = LinksArea::TextsOffset(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view link = BufferLinkText(*buffer, i);
      StoreU16(area + LinksArea::kHeadSize + 2 * i, static_cast<std::uint16_t>(link.size()));
      std::memcpy(area + place, link.data(), link.size());
      place += link.size();
    }
    SetImageLinksLength(image, static_cast<std::uint16_t>(place));
    offset += place;
  }
  // The spare bytes of a record without links are zeroed, so that an image
  // copied out whole (clipboard, network) carries no stale bytes.
  if (dataLength > offset) std::memset(data + offset, 0, dataLength - offset);
}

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
  if (dataLength > available - kRecordHeaderSize) return ImageCheck::ShortData;
  const std::size_t linksOffset = FieldOffset(kLinksField, image);
  const std::size_t linksLength = ImageLinksLength(image);
  if (linksOffset + linksLength > dataLength) return ImageCheck::FieldsOverflow;
  if (linksLength == 0) return ImageCheck::Ok;

  const std::uint8_t* area = image + kRecordHeaderSize + linksOffset;
  if (linksLength < LinksArea::kHeadSize) return ImageCheck::BadLinksArea;
  const std::size_t count = LinksArea::Count(area);
  std::size_t expected = LinksArea::TextsOffset(count);
  if (expected > linksLength) return ImageCheck::BadLinksArea;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = LinksArea::LinkLength(area, i);
    if (n > kMaxLinkText) return ImageCheck::BadLinksArea;
    expected += n;
  }
  return expected == linksLength ? ImageCheck::Ok : ImageCheck::BadLinksArea;
}

}  // namespace books
