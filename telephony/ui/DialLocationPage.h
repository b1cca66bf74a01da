#pragma once
// The Phone Location tab of the dial sheet: the location's name, country, area codes and exchanges.

#include "telephony/ui/DialPage.h"

namespace telephony::ui {

class CDialLocationPage : public CDialPage {
 public:
  explicit CDialLocationPage(CDialSheet& sheet)
      : CDialPage(sheet, 1032, QStringLiteral("Phone Location"), 114) {}

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return false; }
};

}  // namespace telephony::ui
