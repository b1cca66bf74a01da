#pragma once
// The Notes page: the record's free text in an edit, and "..." to open it in
// the larger notes editor. It edits only the sheet's copy of the notes.

#include <QWidget>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace editor::ui {

class CRecordNoteDlg;

class CRecordNotePage : public QWidget {
  Q_OBJECT
 public:
  explicit CRecordNotePage(QWidget* parent = nullptr);

  QString Caption() const { return QStringLiteral("  Notes  "); }

  // Loads the record's notes. Notes the user did not edit are given back as
  // stored (line breaks as they were), edited ones with "\r\n" line breaks.
  void SetNotes(const std::string& notes);
  std::string Notes() const;

  // Opens the notes editor modally (command 1244).
  void OpenEditor();
  // The open notes editor, nullptr while none is open.
  CRecordNoteDlg* OpenNotesEditor() const { return m_pNoteDlg; }

  QPlainTextEdit* Editor() const { return m_edit; }
  QPushButton* MoreButton() const { return m_more; }

 private:
  CRecordNoteDlg* m_pNoteDlg = nullptr;
  std::string m_loaded;  // the notes as last loaded
  QString m_shown;       // and as the edit showed them
  QPlainTextEdit* m_edit;
  QPushButton* m_more;
};

}  // namespace editor::ui
