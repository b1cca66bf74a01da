#include "telephony/ui/DialRasPage.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/FieldFormat.h"
#include "platform/ui/WidgetText.h"
#include "telephony/CallLogBook.h"
#include "telephony/ComPortDevice.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

CDialRasPage::CDialRasPage(CDialSheet& sheet)
    : CDialPage(sheet, 1042, QStringLiteral("RAS"), 166),
      m_hangUp(new QPushButton(QStringLiteral("Hang Up RAS connection"))),
      m_status(new QLineEdit),
      m_fields(new QListWidget),
      m_password(new QLineEdit),
      m_user(new QLineEdit) {
  m_hangUp->setObjectName(QStringLiteral("hangUpRas"));
  m_hangUp->setAutoDefault(false);
  // Stays off until RasDialEnded delivers a connection.
  m_hangUp->setEnabled(false);
  m_status->setObjectName(QStringLiteral("rasStatus"));
  m_status->setReadOnly(true);
  m_fields->setObjectName(QStringLiteral("rasFields"));
  m_user->setObjectName(QStringLiteral("user"));
  m_password->setObjectName(QStringLiteral("password"));
  m_password->setEchoMode(QLineEdit::Password);
  // One less than each field size of the dial parameters, which leaves room for a terminator.
  m_user->setMaxLength(static_cast<int>(platform::RasDialParams::kUserNameSize) - 1);
  m_password->setMaxLength(static_cast<int>(platform::RasDialParams::kPasswordSize) - 1);

  auto* group = new QGroupBox(QStringLiteral("Phone Numbers"));
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_fields);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Userid"), m_user);
  form->addRow(QStringLiteral("Password"), m_password);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(form);
  layout->addWidget(m_status);
  layout->addWidget(m_hangUp, 0, Qt::AlignLeft);

  connect(m_fields, &QListWidget::itemSelectionChanged, this, &CDialRasPage::OnFieldChosen);
  connect(m_hangUp, &QPushButton::clicked, this, &CDialRasPage::OnHangUpButton);
}

CDialRasPage::~CDialRasPage() {
  // Cancelling first keeps the reset below from having to sit out a whole dial.
  if (m_worker && !m_worker->Finished()) m_worker->Cancel();
  m_worker.reset();
  m_cancelled.reset();
  // Qt stacks override cursors for the whole application, so one left behind would outlive the
  // page.
  if (m_waitCursor) QApplication::restoreOverrideCursor();
}

void CDialRasPage::showEvent(QShowEvent* event) {
  CDialPage::showEvent(event);
  // Qt sends this event at each return to the tab; filling once keeps the user's selection and
  // edits.
  if (!m_initialized) {
    FillFields();
    m_initialized = true;
  }
}

void CDialRasPage::FillFields() {
  m_fields->clear();
  const books::BookFields& fields = Sheet().Book().Fields();
  for (int field = 0; field < books::kBookFieldCount; ++field) {
    if (fields.defs[static_cast<std::size_t>(field)].Code() != books::kCodeRas) continue;
    auto* item = new QListWidgetItem(FromAnsi(fields.GetFieldName(field)));
    // Rows and field numbers differ because other fields are skipped: if only fields 3 and 7 have
    // the code, rows 0 and 1 carry 3 and 7.
    item->setData(Qt::UserRole, field);
    m_fields->addItem(item);
  }
}

void CDialRasPage::OnFieldChosen() {
  const QList<QListWidgetItem*> selected = m_fields->selectedItems();
  if (selected.isEmpty()) return;
  const int field = selected.front()->data(Qt::UserRole).toInt();
  // Nothing of the field chosen before: its number, user or password never
  // go with this one's.
  m_parts = {};
  ParseRasField(books::BufferFieldText(Sheet().Record(), field), m_parts);
  m_user->setText(FromAnsi(m_parts.user));
  m_password->setText(FromAnsi(m_parts.password));
}

bool CDialRasPage::Dialing() const {
  return m_worker != nullptr && !m_worker->Finished() && m_connection == 0;
}

void CDialRasPage::OnDial() {
  if (m_connection != 0) {
    platform::GetRemoteAccess().RasHangUp(m_connection);
    m_connection = 0;
    m_hangUp->setEnabled(false);
    // "RAS connection active." no longer holds.
    m_status->clear();
    SetIdle();
    return;
  }
  if (m_worker && !m_worker->Finished()) {
    // Hang Up while the dial runs ends that dial.
    EndDial();
    SetIdle();
    return;
  }
  if (m_parts.number.find_first_not_of(' ') == std::string::npos) {
    m_status->setText(QStringLiteral("No number to dial."));
    return;
  }
  m_worker.reset();
  m_cancelled.reset();
  RasDialRequest request;
  request.user = ToAnsi(m_user->text());
  request.password = ToAnsi(m_password->text());
  CPhoneLocation& location = Sheet().Location();
  request.number = m_parts.number;
  location.TranslateNumber(request.number, location.GetItemText(location.ChainHead(kChainCountry)));
  request.device = ComPortDevicePath(ComPortName(location.Header().ComPort()));
  request.toneDialing = location.Header().ToneDialing() == 1;
  m_worker = std::make_unique<RasDialThread>(std::move(request), this);
  if (!m_waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  m_waitCursor = true;
  m_worker->Start();
  Sheet().RefreshButtons();
}

void CDialRasPage::OnHangUpButton() {
  if (m_connection != 0) {
    platform::GetRemoteAccess().RasHangUp(m_connection);
    m_connection = 0;
    // Comes before the clear because EndDial can write its own status text.
    EndDial();
    m_status->clear();
    SetIdle();
  }
  m_hangUp->setEnabled(false);
}

void CDialRasPage::EndDial() {
  if (m_worker && !m_worker->Finished()) {
    // Moving the worker away makes Dialing false at once, so the next refresh already offers Dial.
    // m_cancelled is empty here, since OnDial clears it before creating a worker.
    m_worker->Cancel();
    // It ends on its own, soon; joined at the next dial or with the page.
    m_cancelled = std::move(m_worker);
    m_status->setText(
        FromAnsi(platform::GetRemoteAccess().RasGetErrorString(platform::RAS_ERROR_CANCELLED)));
  }
  if (m_waitCursor) QApplication::restoreOverrideCursor();
  m_waitCursor = false;
}

void CDialRasPage::SetIdle() {
  Sheet().RefreshButtons();
}

void CDialRasPage::RasStatus(const std::string& text) {
  m_status->setText(FromAnsi(text));
}

void CDialRasPage::RasDialEnded(std::uint32_t result, platform::HRasConn conn) {
  if (m_waitCursor) QApplication::restoreOverrideCursor();
  m_waitCursor = false;
  // The joined worker object stays in m_worker until the next OnDial or the destructor.
  if (m_worker) m_worker->Join();
  if (result == 0) {
    m_connection = conn;
    m_hangUp->setEnabled(true);
  } else {
    m_connection = 0;
  }
  Sheet().RefreshButtons();
}

}  // namespace telephony::ui
