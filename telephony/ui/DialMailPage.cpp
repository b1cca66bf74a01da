#include "telephony/ui/DialMailPage.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>

#include "books/FieldFormat.h"
#include "common/Settings.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/services/MimeMessage.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"
#include "telephony/CallLogBook.h"
#include "telephony/MailCall.h"
#include "telephony/MailSystem.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialSheet.h"
#include "telephony/ui/EMailMessageDlg.h"

namespace telephony::ui {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

namespace {

constexpr const char* kEnterMessage = "<Enter message>";
// The file-name field of the attachment dialog holds 365 characters.
constexpr std::size_t kMaxFileName = 364;

bool IsReadableFile(const std::string& ansiPath) {
  return platform::IsReadableRegularFile(platform::FileNameOfStoredText(ansiPath));
}

// Reverses the line break change made in Gather: the edit control works with a bare line feed,
// while m_subject holds CR LF.
QString EditText(const std::string& ansi) {
  QString text = FromAnsi(ansi);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

// The fax flag picks the settings keys, so the two tabs remember their file and subject apart,
// while From is kept under one key for both.
CDialMailPage::CDialMailPage(CDialSheet& sheet, int templateId, QString caption, int helpTopic,
                             bool fax)
    : CDialPage(sheet, templateId, std::move(caption), helpTopic),
      m_fax(fax),
      m_fileKey(fax ? StringId::kLastFaxFile : StringId::kLastMailFile),
      m_subjectKey(fax ? StringId::kLastFaxSubject : StringId::kLastMailSubject),
      m_types(new QListWidget),
      m_all(new QRadioButton(QStringLiteral("All Records"))),
      m_selected(new QRadioButton(QStringLiteral("Selected Records"))),
      m_fromEdit(new QLineEdit),
      m_subjectEdit(new QPlainTextEdit),
      m_attachmentEdit(new QLineEdit),
      m_subjectButton(new QPushButton(QStringLiteral("Subject"))),
      m_attachButton(new QPushButton(QStringLiteral("File to Attach"))) {
  m_types->setObjectName(QStringLiteral("types"));
  m_all->setObjectName(QStringLiteral("allRecords"));
  m_selected->setObjectName(QStringLiteral("selectedRecords"));
  m_fromEdit->setObjectName(QStringLiteral("from"));
  m_subjectEdit->setObjectName(QStringLiteral("subject"));
  m_attachmentEdit->setObjectName(QStringLiteral("attachment"));
  m_subjectButton->setObjectName(QStringLiteral("subjectButton"));
  m_attachButton->setObjectName(QStringLiteral("attachButton"));
  for (QPushButton* b : {m_subjectButton, m_attachButton}) b->setAutoDefault(false);
  m_subjectEdit->setTabChangesFocus(true);

  auto* typesGroup = new QGroupBox(QStringLiteral("EMail Types"));
  auto* typesLayout = new QVBoxLayout(typesGroup);
  typesLayout->addWidget(m_types);
  auto* toGroup = new QGroupBox(fax ? QStringLiteral("Fax to") : QStringLiteral("EMail to"));
  auto* toLayout = new QVBoxLayout(toGroup);
  // Both radio buttons get the group box as their parent, which makes them exclude each other
  // without a button group.
  toLayout->addWidget(m_all);
  toLayout->addWidget(m_selected);
  toLayout->addStretch(1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(typesGroup, 0, 0, 1, 2);
  layout->addWidget(toGroup, 0, 2);
  layout->addWidget(new QLabel(QStringLiteral("From")), 1, 0);
  layout->addWidget(m_fromEdit, 1, 1, 1, 2);
  layout->addWidget(m_subjectButton, 2, 0, Qt::AlignTop);
  layout->addWidget(m_subjectEdit, 2, 1, 1, 2);
  layout->addWidget(m_attachButton, 3, 0);
  layout->addWidget(m_attachmentEdit, 3, 1, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(0, 1);
  layout->setRowStretch(2, 1);
  m_subjectEdit->setMinimumHeight(m_fromEdit->sizeHint().height() * 2);

  const CSettings settings;
  const unsigned section = StringId::kSettingsSection;
  m_from = settings.GetText(section, StringId::kFrom);
  m_subject = settings.GetText(section, m_subjectKey);
  m_attachment = settings.GetText(section, m_fileKey, {}, kMaxFileName);
  m_selected->setChecked(true);

  const books::BookFields& fields = sheet.Book().Fields();
  std::vector<int> listed;
  if (fax) {
    listed = FieldsOfKind(fields, books::kCodeFax);
  } else {
    // Fields are listed code by code in the order of kMailAddressCodes, so an earlier code comes
    // first even if its field number is higher. The first entry becomes the default choice.
    for (std::uint32_t code : kMailAddressCodes) {
      for (int f : FieldsOfKind(fields, code)) listed.push_back(f);
    }
  }
  // A row of the list does not tell the field number, so the number travels with the item and
  // SelectedField reads it from there.
  for (int f : listed) {
    auto* item = new QListWidgetItem(FromAnsi(fields.GetFieldName(f)), m_types);
    item->setData(Qt::UserRole, f);
  }
  if (m_types->count() > 0) m_types->setCurrentRow(0);
  ShowStrings();

  connect(m_subjectButton, &QPushButton::clicked, this, &CDialMailPage::OnSubject);
  connect(m_attachButton, &QPushButton::clicked, this, &CDialMailPage::OnFileToAttach);
}

// An item can be current without being selected, for example after Ctrl+click on it, so both are
// checked.
int CDialMailPage::SelectedField() const {
  const QListWidgetItem* item = m_types->currentItem();
  return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void CDialMailPage::Gather() {
  m_from = ToAnsi(m_fromEdit->text());
  // The control gives one line feed per line break: "a", LF, "b" has 3 characters here and 4 in
  // m_subject, with CR LF.
  QString subject = m_subjectEdit->toPlainText();
  subject.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  m_subject = ToAnsi(subject);
  m_attachment = ToAnsi(m_attachmentEdit->text());
  m_selectedOnly = m_selected->isChecked();
}

void CDialMailPage::ShowStrings() {
  m_fromEdit->setText(FromAnsi(m_from));
  m_subjectEdit->setPlainText(EditText(m_subject));
  m_attachmentEdit->setText(FromAnsi(m_attachment));
}

void CDialMailPage::StoreSettings() const {
  CSettings settings;
  const unsigned section = StringId::kSettingsSection;
  settings.PutString(section, m_fileKey, m_attachment);
  // A settings line holds one line: the subject is kept as it is sent.
  settings.PutString(section, m_subjectKey, platform::services::OneLine(m_subject));
  settings.PutString(section, StringId::kFrom, m_from);
}

// The dialog gets a pointer to m_subject, so what it leaves there is what ShowStrings puts into
// the control. An empty subject is first replaced by the prompt in kEnterMessage.
void CDialMailPage::OnSubject() {
  Gather();
  if (m_subject.empty()) m_subject = kEnterMessage;
  CEMailMessageDlg dialog(this, &m_subject);
  dialog.exec();
  ShowStrings();
}

void CDialMailPage::OnFileToAttach() {
  Gather();
  const CSettings settings;
  settings.ChangeToDataDirectory();
  platform::ui::FileDialogRequest request;
  request.title = QStringLiteral("File to Attach");
  request.nameFilters = platform::ui::NameFiltersFromFilterText("All (*.*)|*.*|");
  request.directory = QFile::decodeName(QByteArray::fromStdString(settings.GetDataDirectory()));
  request.suggestedName = FromAnsi(m_attachment.substr(0, kMaxFileName));
  request.defaultSuffix = QStringLiteral("txt");
  request.fileMustExist = false;
  const QString chosen = platform::ui::GetOpenFileName(this, request);
  if (chosen.isEmpty()) return;
  const std::optional<std::string> stored = platform::ui::StoredTextOfChosenPath(this, chosen);
  if (!stored) return;
  m_attachment = *stored;
  if (m_fax) {
    CSettings().PutString(StringId::kSettingsSection, m_fileKey, m_attachment);
  }
  const std::string path = platform::FileNameOfStoredText(m_attachment);
  // Opened without waiting: a FIFO is no attachment and is never written.
  if (const int existing = platform::OpenRegularFile(path, O_RDWR); existing >= 0) {
    ::close(existing);
    ShowStrings();
    return;
  }
  std::string text = kEnterMessage;
  CEMailMessageDlg dialog(this, &text);
  dialog.exec();
  // A file that is there but could not be opened is never overwritten.
  std::FILE* created = std::fopen(path.c_str(), "wbx");
  const bool written =
      created != nullptr && std::fwrite(text.data(), 1, text.size(), created) == text.size();
  if (created != nullptr && std::fclose(created) != 0) created = nullptr;
  if (!written || created == nullptr) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), "Error creating file.", "",
                             platform::MessageIcon::Error);
  }
  ShowStrings();
}

void CDialMailPage::Send() {
  if (Sending()) {
    StopSending();
    return;
  }
  Gather();
  if (!m_fax && !IsReadableFile(m_attachment)) {
    platform::ShowMessageBox(
        platform::ui::HandleOf(this),
        "Invalid file specified to EMail\nYou need a file to send email through the "
        "exchange.\nEnter a valid file in the 'Files to Attach' field and resend.",
        "Invalid file specification", platform::MessageIcon::Error);
    return;
  }
  StoreSettings();
  SendToRecipients();
}

void CDialMailPage::SendToRecipients() {
  CPhoneLocation& location = Sheet().Location();
  MailJob job;
  job.fax = m_fax;
  job.field = SelectedField();
  job.selectedOnly = m_selectedOnly;
  job.subject = m_subject;
  job.from = m_from;
  job.attachment = m_attachment;
  job.logCalls = location.Header().LogCalls() != 0;
  job.numberText = location.Number();
  if (m_fax) {
    job.translate = [&location](std::string& number, const std::string& country) {
      location.TranslateNumber(number, country);
    };
  }
  CallLogBook& book = Sheet().Book();
  std::vector<PreparedMail> mails =
      PrepareMail(book.Store(), book.Fields(), job, book.IndexRows(job.selectedOnly));
  if (mails.empty()) return;
  std::shared_ptr<platform::MailPort> port = OpenMailSystem();
  // Without a program there is nothing to try and nothing to log.
  if (!port->ProgramReady(MailAddressType(book.Fields(), job))) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), NoMailProgramText(m_fax), "",
                             platform::MessageIcon::Error);
    return;
  }
  book.SetStatusText(StringId::kMessagesLeftToSend, static_cast<std::uint32_t>(mails.size()));
  m_rowsShown = 0;
  m_run = MailRun::Start(book, std::move(port), std::move(job), std::move(mails), this);
  Sheet().RefreshButtons();
}

void CDialMailPage::StopSending() {
  if (!m_run || m_run->StopRequested()) return;
  m_run->RequestStop();
  Sheet().Book().SetStatusText(StringId::kSendingStops, 0);
}

void CDialMailPage::MailProgress(std::size_t next, std::size_t total) {
  if (!m_run || m_run->StopRequested()) return;
  Sheet().Book().SetStatusText(StringId::kMessagesLeftToSend,
                               static_cast<std::uint32_t>(total - next));
}

void CDialMailPage::MailRowDone(books::RecordId oldId, const books::IndexRow& row) {
  ++m_rowsShown;
  Sheet().Book().RebuildRows({oldId}, {row});
  Sheet().RecordReplaced(oldId, row.id);
}

void CDialMailPage::MailRunEnded(const MailJobResult& result) {
  m_run.reset();
  ShowEnded(result);
  Sheet().MailSendEnded();
}

void CDialMailPage::ShowEnded(const MailJobResult& result) {
  CallLogBook& book = Sheet().Book();
  ShowMailResult(book, result, m_rowsShown);
  for (std::size_t i = m_rowsShown; i < result.oldRowIds.size(); ++i)
    Sheet().RecordReplaced(result.oldRowIds[i], result.newRows[i].id);
  m_rowsShown = result.oldRowIds.size();
  book.SetStatusText(StringId::kMessagesDelivered, static_cast<std::uint32_t>(result.delivered));
  if (result.noProgram) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), NoMailProgramText(m_fax), "",
                             platform::MessageIcon::Error);
  }
  if (result.notLogged > 0) {
    platform::ShowMessageBox(platform::ui::HandleOf(this),
                             m_fax ? "A fax could not be logged: there is no room in the record."
                                   : "A mail could not be logged: there is no room in the record.",
                             "", platform::MessageIcon::Error);
  }
}

CDialMailPage::~CDialMailPage() {
  if (m_run) m_run->Detach();
}

void CDialMailPage::FinishSending() {
  if (!m_run) return;
  // The window waits for the message on its way, so that its record's new
  // row is shown and no row is left naming a record that is gone.
  m_run->RequestStop();
  m_run->Detach();
  const MailJobResult result = m_run->Wait();
  m_run.reset();
  ShowMailResult(Sheet().Book(), result, m_rowsShown);
  m_rowsShown = result.oldRowIds.size();
}

}  // namespace telephony::ui
