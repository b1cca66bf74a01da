/*
 * Wraps the record sheet in a tool window that is hidden instead of closed. In Tag Record View a
 * close request goes to the host; otherwise the window clears the flag of the open books and hides
 * itself.
 */
#include "editor/ui/RecordFrame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "editor/ui/RecordSheet.h"
#include "editor/ui/RecordWindowHost.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"

namespace editor::ui {

CRecordFrame::CRecordFrame(RecordWindowHost& host, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowSystemMenuHint),
      m_host(host) {
  setObjectName(QStringLiteral("recordWindow"));
  setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kRecordWindowTitle)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pSheet = new CRecordSheet(host, this);
  layout->addWidget(m_pSheet);
  setFocusProxy(m_pSheet);
  adjustSize();
}

void CRecordFrame::HideIfTransient() {
  if (!m_pSheet->TagRecordView() || m_pSheet->NotesEditorOpen()) return;
  // The buttons are set before hiding, so the window next appears with them ready.
  m_pSheet->EnableRecordButtons(false, true);
  hide();
}

void CRecordFrame::closeEvent(QCloseEvent* event) {
  // The window lives until the main window goes; closing only hides it.
  event->ignore();
  if (m_pSheet->TagRecordView()) {
    m_host.HideRecordWindow();
    return;
  }
  for (RecordBook* book : m_host.OpenBooks()) book->SetRecordWindowFlag(false);
  hide();
}

void CRecordFrame::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Passes focus given to the frame itself on to the sheet.
  m_pSheet->setFocus();
}

}  // namespace editor::ui
