/*
 * Converts a report layout to its fixed-size block and back, and brings its slots into line with
 * the slot plan. Bytes() and ParseReportLayout() rely on the same offsets, so a change to one
 * needs the matching change in the other. Parsing hands back kinds and handles as stored, and
 * EnforceSlotPlan() corrects them in a separate step. Reset() works from the plan directly and
 * needs no such step.
 */
#include "reports/ReportLayout.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace reports {
namespace {

// Slot 38 starts at 10 + 38 * 610 = 23190 and ends at 23800, which is kOptionsOffset, so items and
// options meet without a gap.
std::size_t SlotOffset(std::size_t slot) {
  return kFirstItemOffset + slot * kReportItemSize;
}

}  // namespace

std::string ReportLayout::Bytes() const {
  std::string bytes(kReportLayoutSize, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(bytes.data());
  // Copies nine characters; the tenth byte is the zero the string was filled with.
  std::memcpy(p, kReportVersion.data(), kReportVersion.size());
  for (std::size_t slot = 0; slot < kReportSlotCount; ++slot)
    items[slot].Write(p + SlotOffset(slot));
  std::uint8_t* o = p + kOptionsOffset;
  platform::StoreI32(o, loadSelectedRecord);
  platform::StoreI32(o + 4, standardHeaders);
  platform::StoreI32(o + 8, snap);
  // The rectangle takes the 16 bytes at 12 to 27, which puts the next option at 28.
  platform::StoreRect(o + 12, cell);
  platform::StoreI32(o + 28, allowOverlap);
  platform::StoreI32(o + 32, scrollX);
  platform::StoreI32(o + 36, scrollY);
  platform::StoreI32(o + 40, orientation);
  return bytes;
}

// Orientation, version, the cell's left and top, and each item's duplicateSource and reserved
// bytes keep their values.
void ReportLayout::Reset(const std::vector<std::string>& fieldNames) {
  loadSelectedRecord = 0;
  standardHeaders = 0;
  snap = 0;
  allowOverlap = 0;
  cell.right = 50;
  cell.bottom = 50;
  scrollX = 0;
  scrollY = 0;
  for (int slot = 0; slot < static_cast<int>(kReportSlotCount); ++slot) {
    ReportItem& item = items[static_cast<std::size_t>(slot)];
    item.alignment = 0;
    item.placed = 0;
    item.showPrefix = 0;
    item.reservedWord = 0;
    item.pictureHandle = 0;
    item.bitsOffset = 0;
    item.color = 0;
    item.font = ReportFont{};
    if (slot < kFieldSlotCount) {
      item.kind = kFieldItem;
      const auto index = static_cast<std::size_t>(slot);
      item.SetName(index < fieldNames.size() ? std::string_view(fieldNames[index]) : "");
    } else if (slot == kVacantSlot) {
      item.kind = kVacantItem;
      item.SetName("");
    } else if (slot < kFirstBitmapSlot) {
      item.kind = kTextItem;
      item.SetName(kTextItemName);
    } else if (slot < kDuplicateSlot) {
      item.kind = kBitmapItem;
      item.SetName(kBitmapItemName);
    } else {
      item.kind = kDuplicateItem;
      item.SetName(kDuplicateItemName);
    }
    // Has to follow the naming above, because the text starts as a copy of the name.
    item.SetText(item.Name());
    item.rect = platform::Rect{};
  }
}

// Kinds of slots 0-28 stay as they were read. A stored duplicate source of 200 becomes 29.
void ReportLayout::EnforceSlotPlan() {
  for (int slot = kVacantSlot; slot < static_cast<int>(kReportSlotCount); ++slot) {
    ReportItem& item = items[static_cast<std::size_t>(slot)];
    if (slot == kVacantSlot) {
      item.kind = kVacantItem;
      item.rect = platform::Rect{};
    } else if (slot < kFirstBitmapSlot) {
      item.kind = kTextItem;
    } else if (slot < kDuplicateSlot) {
      item.kind = kBitmapItem;
    } else {
      item.kind = kDuplicateItem;
    }
  }
  for (ReportItem& item : items) item.pictureHandle = 0;
  ReportItem& duplicate = items[kDuplicateSlot];
  duplicate.duplicateSource =
      std::min<std::uint8_t>(duplicate.duplicateSource, kMaxDuplicateSource);
}

ReportReadResult ParseReportLayout(std::string_view bytes) {
  ReportReadResult result;
  // The version is tested before the length, so a five-byte file is WrongVersion, while a correct
  // ten-byte header with nothing after it is Short.
  if (bytes.size() < kReportVersionSize ||
      bytes.substr(0, kReportVersionSize) != std::string_view("Version 2\0", kReportVersionSize)) {
    result.error = ReportReadError::WrongVersion;
    return result;
  }
  // Everything below reads at fixed offsets without further checks and depends on this test.
  if (bytes.size() < kReportLayoutSize) {
    result.error = ReportReadError::Short;
    return result;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ReportLayout& layout = result.layout;
  std::memcpy(layout.version.data(), p, kReportVersionSize);
  for (std::size_t slot = 0; slot < kReportSlotCount; ++slot)
    layout.items[slot].Read(p + SlotOffset(slot));
  const std::uint8_t* o = p + kOptionsOffset;
  layout.loadSelectedRecord = platform::LoadI32(o);
  layout.standardHeaders = platform::LoadI32(o + 4);
  layout.snap = platform::LoadI32(o + 8);
  layout.cell = platform::LoadRect(o + 12);
  layout.allowOverlap = platform::LoadI32(o + 28);
  layout.scrollX = platform::LoadI32(o + 32);
  layout.scrollY = platform::LoadI32(o + 36);
  layout.orientation = platform::LoadI32(o + 40);
  return result;
}

}  // namespace reports
