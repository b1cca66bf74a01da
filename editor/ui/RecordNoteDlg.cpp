/*
 * Takes a record's notes through a plain-text edit and back. The constructor fills the edit by way
 * of NotesToWidget, and closeEvent reads it back through NotesFromWidget, so the two conversions
 * must stay each other's reverse.
 */
#include "editor/ui/RecordNoteDlg.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "resources/HelpContexts.h"

namespace editor::ui {

QString NotesToWidget(const std::string& notes) {
  QString text = platform::ui::FromAnsi(notes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string NotesFromWidget(const QString& text) {
  QString stored = text;
  // Expects bare "\n" line ends, as toPlainText gives them: "a\nb" becomes "a\r\nb", but text
  // already holding "\r\n" would come out as "\r\r\n".
  stored.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return platform::ui::ToAnsi(stored);
}

CRecordNoteDlg::CRecordNoteDlg(const std::string& text, QWidget* parent)
    : QDialog(parent), m_text(text) {
  setWindowTitle(QStringLiteral("Notes"));
  platform::ui::SetHelpContext(this, HelpContext::kRecordNotesEditor);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 1, 1);
  m_edit = new QPlainTextEdit(this);
  m_edit->setObjectName(QStringLiteral("notesEditor"));
  m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_edit->setPlainText(NotesToWidget(text));
  layout->addWidget(m_edit);
  const platform::ui::DialogUnits units(font());
  resize(units.ToPixelsX(296), units.ToPixelsY(170));
}

void CRecordNoteDlg::closeEvent(QCloseEvent* event) {
  // Taken before accept() ends exec(), because the caller reads Text() and TextKept() as soon as
  // exec() returns.
  m_text = NotesFromWidget(m_edit->toPlainText());
  m_bKept = true;
  event->accept();
  accept();
}

}  // namespace editor::ui
