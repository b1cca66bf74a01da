#pragma once
// The Phone Access tab of the dial sheet: the location's prefixes, calling card and carrier.

#include "telephony/ui/DialPage.h"

namespace telephony::ui {

class CDialAccessPage : public CDialPage {
 public:
  explicit CDialAccessPage(CDialSheet& sheet)
      : CDialPage(sheet, 1033, QStringLiteral("Phone Access"), 111) {}

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return false; }
};

}  // namespace telephony::ui
