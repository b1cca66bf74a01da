// The ".rpt" reader: any bytes are read or refused without harm, and a
// layout read writes back to the bytes it was read from, its texts ended.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reports/ReportLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  reports::ReportReadResult read = reports::ParseReportLayout(bytes);
  if (read.error != reports::ReportReadError::None) return 0;
  const std::string written = read.layout.Bytes();
  if (written.size() != reports::kReportLayoutSize) std::abort();
  const reports::ReportReadResult again = reports::ParseReportLayout(written);
  if (again.error != reports::ReportReadError::None || again.layout.Bytes() != written)
    std::abort();
  read.layout.EnforceSlotPlan();
  for (const reports::ReportItem& item : read.layout.items) {
    if (item.Name().size() >= reports::kItemTextSize ||
        item.Text().size() >= reports::kItemTextSize)
      std::abort();
  }
  if (read.layout.items[reports::kDuplicateSlot].duplicateSource > reports::kMaxDuplicateSource)
    std::abort();
  return 0;
}
