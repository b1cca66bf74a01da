/*
 * Passes the shared mail page the fax tab's values; sending stays in the base class.
 */
#include "telephony/ui/DialFaxPage.h"

namespace telephony::ui {

CDialFaxPage::CDialFaxPage(CDialSheet& sheet)
    : CDialMailPage(sheet, 1034, QStringLiteral("FAX (mapi) "), 115, true) {}

}  // namespace telephony::ui
