#pragma once
// What the FAX and EMail tabs of the dial sheet share: the list of the
// book's fields of the page's formats, All or Selected Records, From,
// Subject and File to Attach, the settings that keep them, and Send, which
// sends one message to each record of the index rows through the mail port
// and logs it. The messages go out on a worker of the book (MailRun), with
// their count in the status bar; meanwhile the sheet's button reads
// "Hang Up", which, like End, stops the send after the message on its way.

#include <memory>
#include <string>

#include "telephony/MailRun.h"
#include "telephony/ui/DialPage.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace telephony::ui {

class CDialMailPage : public CDialPage, public MailRunWindow {
  Q_OBJECT
 public:
  ~CDialMailPage() override;

  static constexpr int kTypeList = 1173;
  static constexpr int kSelectedRecords = 1177;
  static constexpr int kAllRecords = 1178;
  static constexpr int kFromEdit = 1182;
  static constexpr int kSubjectButton = 1243;
  static constexpr int kSubjectEdit = 1305;
  static constexpr int kAttachButton = 1175;
  static constexpr int kAttachmentEdit = 1304;

  QString DialButtonText() const override {
    return Sending() ? QStringLiteral("Hang Up") : QStringLiteral("Send");
  }
  bool DialButtonEnabled() const override { return true; }

  // The sheet's Send on this tab; Hang Up while this page is sending.
  void Send();
  bool Sending() const { return m_run != nullptr; }
  // Hang Up or End: the send stops after the message on its way.
  void StopSending();
  // The sheet is going: a send still running is stopped and waited for
  // (the message on its way), and its rows are shown.
  void FinishSending();
  void OnSubject();
  void OnFileToAttach();

  // The field of the type list's selected entry; -1 when none.
  int SelectedField() const;

  QListWidget* TypeList() const { return m_types; }
  QRadioButton* AllRecordsButton() const { return m_all; }
  QRadioButton* SelectedRecordsButton() const { return m_selected; }
  QLineEdit* FromEdit() const { return m_fromEdit; }
  QPlainTextEdit* SubjectEdit() const { return m_subjectEdit; }
  QLineEdit* AttachmentEdit() const { return m_attachmentEdit; }
  QPushButton* SubjectButton() const { return m_subjectButton; }
  QPushButton* AttachButton() const { return m_attachButton; }

 protected:
  CDialMailPage(CDialSheet& sheet, int templateId, QString caption, int helpTopic, bool fax);

 private:
  // --- MailRunWindow.
  void MailProgress(std::size_t next, std::size_t total) override;
  void MailRowDone(books::RecordId oldId, const books::IndexRow& row) override;
  void MailRunEnded(const MailJobResult& result) override;
  // The rows not shown yet, and what the user is to be told.
  void ShowEnded(const MailJobResult& result);

  // The controls into the strings, and back.
  void Gather();
  void ShowStrings();
  void StoreSettings() const;
  void SendToRecipients();

  bool m_fax;
  unsigned m_fileKey;
  unsigned m_subjectKey;
  std::string m_from;
  std::string m_subject;  // CR LF line breaks
  std::string m_attachment;
  bool m_selectedOnly = true;
  std::shared_ptr<MailRun> m_run;
  std::size_t m_rowsShown = 0;  // of the running send

  QListWidget* m_types;
  QRadioButton* m_all;
  QRadioButton* m_selected;
  QLineEdit* m_fromEdit;
  QPlainTextEdit* m_subjectEdit;
  QLineEdit* m_attachmentEdit;
  QPushButton* m_subjectButton;
  QPushButton* m_attachButton;
};

}  // namespace telephony::ui
