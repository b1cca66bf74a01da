/*
 * Holds a record's notes for editing, and lends them to a modal dialog whose result returns to the
 * edit as if typed there.
 */
#include "editor/ui/RecordNotePage.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "editor/ui/RecordNoteDlg.h"

namespace editor::ui {

CRecordNotePage::CRecordNotePage(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  m_edit = new QPlainTextEdit(this);
  m_edit->setObjectName(QStringLiteral("notes"));
  m_more = new QPushButton(QStringLiteral("..."), this);
  m_more->setObjectName(QStringLiteral("notesMore"));
  m_more->setFixedWidth(m_more->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 8);
  grid->addWidget(m_edit, 0, 0, 2, 1);
  grid->addWidget(m_more, 0, 1, Qt::AlignTop);
  connect(m_more, &QPushButton::clicked, this, &CRecordNotePage::OpenEditor);
}

void CRecordNotePage::SetNotes(const std::string& notes) {
  m_edit->setPlainText(NotesToWidget(notes));
  m_loaded = notes;
  // Read back from the edit, since the widget may alter text it is given; Notes() compares like
  // with like.
  m_shown = m_edit->toPlainText();
}

std::string CRecordNotePage::Notes() const {
  const QString text = m_edit->toPlainText();
  // Texts are compared, not a modified flag, so typing that was undone again counts as unedited.
  return text == m_shown ? m_loaded : NotesFromWidget(text);
}

void CRecordNotePage::OpenEditor() {
  CRecordNoteDlg dialog(Notes(), this);
  m_pNoteDlg = &dialog;
  dialog.exec();
  // The dialog lives on this stack frame, so the pointer must not outlast it.
  m_pNoteDlg = nullptr;
  // What the editor changed is an edit of the page's text; notes it left as
  // they were stay as stored.
  if (!dialog.TextKept()) return;
  const QString text = NotesToWidget(dialog.Text());
  // setPlainText resets the cursor and undo history, so equal text is left alone.
  if (text != m_edit->toPlainText()) m_edit->setPlainText(text);
}

}  // namespace editor::ui
