#pragma once
// The FAX tab of the dial sheet: faxes to the selected or all records of the
// index, to their fax number as the dialing rules translate it.

#include "telephony/ui/DialMailPage.h"

namespace telephony::ui {

class CDialFaxPage : public CDialMailPage {
  Q_OBJECT
 public:
  explicit CDialFaxPage(CDialSheet& sheet);
};

}  // namespace telephony::ui
