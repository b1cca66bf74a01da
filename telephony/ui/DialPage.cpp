/*
 * Holds what the pages of the sheet share: values fixed at construction and a reference to the
 * sheet, which must outlive the page. On cancel it hands the question of saving to the location.
 */
#include "telephony/ui/DialPage.h"

#include "platform/ui/WindowHandles.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

CDialPage::CDialPage(CDialSheet& sheet, int templateId, QString caption, int helpTopic)
    : QWidget(nullptr),
      m_sheet(sheet),
      m_templateId(templateId),
      m_caption(std::move(caption)),
      m_helpTopic(helpTopic) {}

void CDialPage::OnCancel() {
  m_sheet.Location().QuerySaveLocation(platform::ui::HandleOf(this));
}

}  // namespace telephony::ui
