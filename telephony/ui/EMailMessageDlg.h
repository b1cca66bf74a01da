#pragma once
// "EMail Message": a resizable dialog with one multi-line edit for a text
// (a subject, a new attachment's contents). Closed through its close box it
// gives the edited text back to the caller's string; closed with Escape it
// leaves that string as it was. Texts are Windows-1252 with CR LF line
// breaks.

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace telephony::ui {

class CEMailMessageDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 1040;
  static constexpr int kEdit = 1213;

  CEMailMessageDlg(QWidget* parent, std::string* text);

  QPlainTextEdit* Edit() const { return m_edit; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  QPlainTextEdit* m_edit;
  std::string* m_caller;
  bool m_ending = false;  // done() runs: a close event it sends is not the close box
};

}  // namespace telephony::ui
