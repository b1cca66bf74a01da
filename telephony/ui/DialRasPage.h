#pragma once
// The RAS tab of the dial sheet: a remote-access connection to a number of the record.

#include "telephony/ui/DialPage.h"

namespace telephony::ui {

class CDialRasPage : public CDialPage {
 public:
  explicit CDialRasPage(CDialSheet& sheet) : CDialPage(sheet, 1042, QStringLiteral("RAS"), 166) {}

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return true; }
};

}  // namespace telephony::ui
