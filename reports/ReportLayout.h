#pragma once
// A report layout: the items of one label cell and the designer's options.
// The ".rpt" file is the 23,844-byte block written whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Rect.h"
#include "reports/ReportItem.h"

namespace reports {

inline constexpr std::size_t kReportLayoutSize = 23844;
inline constexpr std::size_t kReportVersionSize = 10;
inline constexpr std::string_view kReportVersion = "Version 2";
inline constexpr std::size_t kReportSlotCount = 39;
inline constexpr std::size_t kFirstItemOffset = 10;
inline constexpr std::size_t kOptionsOffset = 23800;

// The fixed slot plan.
inline constexpr int kFieldSlotCount = 29;  // slots 0-28, 28 the notes
inline constexpr int kVacantSlot = 29;
inline constexpr int kFirstTextSlot = 30;
inline constexpr int kFirstBitmapSlot = 34;
inline constexpr int kDuplicateSlot = 38;
inline constexpr int kMaxDuplicateSource = 29;

inline constexpr std::string_view kTextItemName = "TEXT";
inline constexpr std::string_view kBitmapItemName = "BITMAP";
inline constexpr std::string_view kDuplicateItemName = "DUPLICATE";

struct ReportLayout {
  std::array<char, kReportVersionSize> version{};
  std::array<ReportItem, kReportSlotCount> items{};
  std::int32_t loadSelectedRecord = 0;
  std::int32_t standardHeaders = 0;
  std::int32_t snap = 0;
  platform::Rect cell;
  std::int32_t allowOverlap = 0;
  std::int32_t scrollX = 0;
  std::int32_t scrollY = 0;
  std::int32_t orientation = 0;  // non-zero portrait, 0 landscape

  // The file's bytes; the version text is always "Version 2".
  std::string Bytes() const;

  // The layout of no report: options off, a 50 x 50 cell from its current
  // corner, every slot emptied and named by the slot plan. fieldNames are the
  // book's names of fields 0-28 (missing ones are empty).
  void Reset(const std::vector<std::string>& fieldNames);

  // Kinds of slots 29-38 as the plan has them, slot 29 without a rectangle,
  // no picture handles, a duplicate source of at most 29.
  void EnforceSlotPlan();

  friend bool operator==(const ReportLayout&, const ReportLayout&) = default;
};

enum class ReportReadError {
  None,
  WrongVersion,  // the first ten bytes are not "Version 2" and its zero
  Short,         // the file ends before the layout does
};

struct ReportReadResult {
  ReportReadError error = ReportReadError::None;
  ReportLayout layout;  // as read, only when error is None
};

// Reads a layout file's bytes; bytes beyond the layout are ignored. The
// texts get terminators; the slot plan is not applied here.
ReportReadResult ParseReportLayout(std::string_view bytes);

}  // namespace reports
