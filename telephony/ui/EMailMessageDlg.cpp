/*
 * Shows a caller's string in a plain-text edit and decides, by how the dialog ends, whether the
 * edited text goes back. The constructor reads the string and closeEvent writes it, so the pointer
 * must be non-null and outlive the dialog. The flag that done holds lets closeEvent tell the close
 * box from a close event sent while the dialog is already ending.
 */
#include "telephony/ui/EMailMessageDlg.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/ui/WidgetText.h"

namespace telephony::ui {

CEMailMessageDlg::CEMailMessageDlg(QWidget* parent, std::string* text)
    : QDialog(parent), m_edit(new QPlainTextEdit), m_caller(text) {
  setWindowTitle(QStringLiteral("EMail Message"));
  setObjectName(QStringLiteral("emailMessage"));
  setSizeGripEnabled(true);
  m_edit->setObjectName(QStringLiteral("message"));
  m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QString shown = platform::ui::FromAnsi(*m_caller);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_edit->setPlainText(shown);
  // The edit fills the client area, whatever its size.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 1, 1);
  layout->addWidget(m_edit);
  resize(360, 200);
}

void CEMailMessageDlg::closeEvent(QCloseEvent* event) {
  if (m_ending) {
    event->accept();
    return;
  }
  QString text = m_edit->toPlainText();
  // The edit works with a bare LF: "a\r\nb" is shown as "a\nb" and gets its CR back here.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  *m_caller = platform::ui::ToAnsi(text);
  event->accept();
  accept();
}

void CEMailMessageDlg::done(int result) {
  m_ending = true;
  QDialog::done(result);
  m_ending = false;
}

}  // namespace telephony::ui
