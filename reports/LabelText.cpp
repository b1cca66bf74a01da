/*
 * Picks the text of one item by its kind: its own text, the field numbered like its slot, or the
 * field a duplicate points to. Empty results become nullopt, so the caller draws nothing.
 */
#include "reports/LabelText.h"

namespace reports {

std::string RecordFieldText(const books::RecordBuffer& record, int k) {
  // An index outside the fields, such as a duplicate source out of range, ends as empty text.
  if (k >= 0 && k < books::kLinksField) return std::string(books::BufferFieldText(record, k));
  if (k == books::kLinksField && record.linkCount > 0)
    return std::string(books::BufferLinkText(record, 0));
  return {};
}

std::optional<std::string> LabelItemText(const ReportLayout& layout, int slot,
                                         const books::RecordBuffer& record) {
  if (slot < 0 || slot >= static_cast<int>(kReportSlotCount)) return std::nullopt;
  const ReportItem& item = layout.items[static_cast<std::size_t>(slot)];
  int field = -1;
  switch (item.kind) {
    case kTextItem:
      return std::string(item.Text());
    case kFieldItem:
      if (slot >= kFieldSlotCount) return std::nullopt;
      field = slot;
      break;
    case kDuplicateItem:
      field = item.duplicateSource;
      break;
    default:
      return std::nullopt;
  }
  std::string text = RecordFieldText(record, field);
  // Tested before the prefix is joined, so an empty field never prints a lone prefix.
  if (text.empty()) return std::nullopt;
  if (item.showPrefix != 0) {
    text = std::string(item.Text()) + " " + text;
    if (text.size() > kMaxLabelText) text.resize(kMaxLabelText);
  }
  // The joined text is searched, so a prefix counts too.
  if (slot == kCountrySlot && text.find(kNoCountry) != std::string::npos) return std::nullopt;
  return text;
}

}  // namespace reports
