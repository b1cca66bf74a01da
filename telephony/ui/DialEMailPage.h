#pragma once
// The EMail tab of the dial sheet: e-mail to the selected or all records of the index.

#include "telephony/ui/DialPage.h"

namespace telephony::ui {

class CDialEMailPage : public CDialPage {
 public:
  explicit CDialEMailPage(CDialSheet& sheet)
      : CDialPage(sheet, 1039, QStringLiteral("EMail (mapi)"), 157) {}

  QString DialButtonText() const override { return QStringLiteral("Send"); }
  bool DialButtonEnabled() const override { return true; }
};

}  // namespace telephony::ui
