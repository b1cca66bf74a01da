#pragma once
// The EMail tab of the dial sheet: e-mail to the selected or all records of
// the index, to the address in one of their mail fields, with the attachment
// that must name a readable file.

#include "telephony/ui/DialMailPage.h"

namespace telephony::ui {

class CDialEMailPage : public CDialMailPage {
  Q_OBJECT
 public:
  explicit CDialEMailPage(CDialSheet& sheet);
};

}  // namespace telephony::ui
