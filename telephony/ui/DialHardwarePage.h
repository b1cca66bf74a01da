#pragma once
// The Phone Hardware tab of the dial sheet: line service or modem, port, dialing and wait.

#include "telephony/ui/DialPage.h"

namespace telephony::ui {

class CDialHardwarePage : public CDialPage {
 public:
  explicit CDialHardwarePage(CDialSheet& sheet)
      : CDialPage(sheet, 175, QStringLiteral("Phone Hardware"), 113) {}

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return false; }
};

}  // namespace telephony::ui
