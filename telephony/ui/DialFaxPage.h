#pragma once
// The FAX tab of the dial sheet: faxes to the selected or all records of the index.

#include "telephony/ui/DialPage.h"

namespace telephony::ui {

class CDialFaxPage : public CDialPage {
 public:
  explicit CDialFaxPage(CDialSheet& sheet)
      : CDialPage(sheet, 1034, QStringLiteral("FAX (mapi) "), 115) {}

  QString DialButtonText() const override { return QStringLiteral("Send"); }
  bool DialButtonEnabled() const override { return true; }
};

}  // namespace telephony::ui
