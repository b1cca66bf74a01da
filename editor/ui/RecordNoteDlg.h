#pragma once
// The larger editor of a record's notes. Closing it with the close box keeps
// the text typed; Esc leaves without it.

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace editor::ui {

class CRecordNoteDlg : public QDialog {
  Q_OBJECT
 public:
  CRecordNoteDlg(const std::string& text, QWidget* parent);

  // The text as it was when the close box closed the dialog; the text given
  // when it was left with Esc.
  const std::string& Text() const { return m_text; }
  // True once the close box closed it.
  bool TextKept() const { return m_bKept; }
  QPlainTextEdit* Editor() const { return m_edit; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* m_edit;
  std::string m_text;
  bool m_bKept = false;
};

// Notes cross to the edits with "\n" line ends and are stored with "\r\n".
QString NotesToWidget(const std::string& notes);
std::string NotesFromWidget(const QString& text);

}  // namespace editor::ui
