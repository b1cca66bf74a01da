/*
 * Wraps the configuration sheet in a tool window that is hidden rather than destroyed on closing,
 * and passes page changes and keyboard focus on to the sheet.
 */
#include "config/ui/ConfigFrame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "config/ui/ConfigSheet.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "resources/HelpContexts.h"
#include "resources/StringTable.h"

namespace config::ui {

CConfigFrame::CConfigFrame(ConfigBooks& books, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
  setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kConfigWindowTitle)));
  platform::ui::SetHelpContext(this, HelpContext::kConfigWindow);
  m_sheet = new CConfigSheet(books, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_sheet);
  setFocusProxy(m_sheet);
  // The frame takes the sheet's own size, centred over its owner.
  adjustSize();
  if (owner != nullptr) {
    // Centring works on outer rectangles: an owner at x 100 and 1000 wide with a frame 400 wide
    // puts the left edge at 400.
    QRect placed(QPoint(0, 0), frameGeometry().size());
    placed.moveCenter(owner->frameGeometry().center());
    move(placed.topLeft());
  }
}

void CConfigFrame::ShowPage(int page) {
  m_sheet->ShowPage(page);
}

void CConfigFrame::closeEvent(QCloseEvent* event) {
  // Refusing the event keeps the window and its pages alive, so their contents are there at the
  // next show.
  event->ignore();
  hide();
}

void CConfigFrame::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  m_sheet->setFocus();
}

}  // namespace config::ui
