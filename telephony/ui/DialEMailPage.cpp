/*
 * Gives CDialMailPage the fixed arguments of the EMail (mapi) tab.
 */
#include "telephony/ui/DialEMailPage.h"

namespace telephony::ui {

CDialEMailPage::CDialEMailPage(CDialSheet& sheet)
    : CDialMailPage(sheet, 1039, QStringLiteral("EMail (mapi)"), 157, false) {}

}  // namespace telephony::ui
