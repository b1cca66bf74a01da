/*
 * Loads one record's address fields into edits, marks the control that the match result points at,
 * and carries the user's corrections back. The caller's PostalQuery is the shared state: it names
 * the record and the field of each role, and Find and Add refill its address parts from the
 * controls before they call the database. Updating stores a new record and deletes the old one, so
 * the record's id changes and the query and the index row must follow. The store's mutex is held
 * just while the store is read or written, not while another window is open.
 */
#include "postal/ui/RecordVerifyDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>
#include <shared_mutex>

#include "books/StoredRecord.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "postal/AddressQuery.h"
#include "postal/ui/PostalCodePickerDlg.h"
#include "resources/HelpContexts.h"

namespace postal::ui {
namespace {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

constexpr int kHelpContext = HelpContext::kRecordVerify;
constexpr int kEditLimit = 255;
// Counts the bytes after conversion to ANSI, whereas kEditLimit counts the characters in the edit;
// accept cuts longer text to this length.
constexpr std::size_t kStoredLimit = 254;
constexpr const char* kNotEnoughFields =
    "No enough fields filled out to add\nentry to postal codes database.";
constexpr const char* kCannotStore = "The record could not be stored; it was left as it was.";

// The edits in the dialog's order, with their labels.
struct EditRow {
  AddressRole role;
  const char* label;
  const char* name;
};
// The country has no row because it is chosen in a combo box, so code that loops over this table
// must handle kRoleCountry separately.
constexpr EditRow kEditRows[] = {
    {kRoleFirstName, "First", "first"},         {kRoleLastName, "Last", "last"},
    {kRoleCompany, "Company", "company"},       {kRoleOccupation, "Occupation", "occupation"},
    {kRoleAddress, "Address", "address"},       {kRoleCity, "City", "city"},
    {kRolePostalCode, "Postal Code", "postal"}, {kRoleState, "State", "state"},
};

// A role's field that a record buffer can take (the links field cannot).
bool IsEditableField(int field) {
  // A negative number means the role has no field in this book. The last field, kFieldCount - 1,
  // is the links field and is refused too.
  return field >= 0 && field < books::kFieldCount - 1;
}

}  // namespace

CRecordVerifyDlg::CRecordVerifyDlg(PostalQuery* query, CPostalDatabase& database,
                                   RecordVerifyTarget& target, QWidget* parent)
    : QDialog(parent), m_query(query), m_database(database), m_target(target) {
  setWindowTitle(QStringLiteral("Record Verification"));
  platform::ui::SetHelpContext(this, kHelpContext);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (const EditRow& row : kEditRows) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(row.name));
    edit->setMaxLength(kEditLimit);
    // Indexed by role, not by row, so the table can be reordered freely. The country's entry stays
    // nullptr.
    m_edits[row.role] = edit;
    form->addRow(QString::fromLatin1(row.label), edit);
  }
  m_country = new QComboBox(this);
  m_country->setObjectName(QStringLiteral("country"));
  form->addRow(QStringLiteral("Country"), m_country);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  auto* update = new QPushButton(QStringLiteral("Update"), this);
  update->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* find = new QPushButton(QStringLiteral("Find"), this);
  auto* add = new QPushButton(QStringLiteral("Add "), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* button : {update, cancel, find, add, help}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(update, &QPushButton::clicked, this, &CRecordVerifyDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CRecordVerifyDlg::reject);
  connect(find, &QPushButton::clicked, this, &CRecordVerifyDlg::Find);
  connect(add, &QPushButton::clicked, this, &CRecordVerifyDlg::Add);
  connect(help, &QPushButton::clicked, this,
          [this] { platform::ui::ShowHelp(kHelpContext, this); });

  // The record's fields, the country list and the country's entry.
  std::string countryText;
  {
    const books::RecordStore& store = m_target.Store();
    // A shared lock is enough for reading, and one lock over all the roles keeps the texts from
    // mixing two states of the record.
    std::shared_lock lock(store.Mutex());
    for (const EditRow& row : kEditRows) {
      m_edits[row.role]->setText(FromAnsi(RoleText(store, m_query->recordId, *m_query, row.role)));
    }
    countryText = RoleText(store, m_query->recordId, *m_query, kRoleCountry);
  }
  const std::vector<std::string> names = m_database.GetAllCountryNames();
  // Entries are added in the database's order, so a combo box index is also a country index. Find,
  // TakeControls and the selection below rely on this; sorting the list would break them.
  for (std::size_t i = 0; i < names.size(); ++i) {
    m_country->addItem(FromAnsi(names[i]), static_cast<int>(i));
  }
  m_query->countryIndex = m_database.FindCountry(countryText);
  m_country->setCurrentIndex(names.empty() ? -1 : m_query->countryIndex);

  // The part that did match is taken as right and the other one is marked: when the code was found
  // but not the city, the city turns red. When neither was found, the city is marked as well.
  // Other results mark nothing.
  switch (m_query->matchResult) {
    case kMatchCodeOnly:
    case kMatchNeitherCityNorCode:
      m_highlighted = m_edits[kRoleCity];
      break;
    case kMatchCityOnly:
      m_highlighted = m_edits[kRolePostalCode];
      break;
    case kMatchNoState:
      m_highlighted = m_edits[kRoleState];
      break;
    case kMatchNoCountry:
      m_highlighted = m_country;
      break;
    default:
      break;
  }
  if (m_highlighted) {
    m_highlighted->setStyleSheet(
        QStringLiteral("color: rgb(255, 0, 0); background-color: rgb(255, 255, 0);"));
  }
}

QLineEdit* CRecordVerifyDlg::Edit(AddressRole role) const {
  return m_edits[role];
}

// Builds the changed record from a copy of the old one, so fields without a role keep their
// contents. The dialog stays open when the store refuses the record, and the query, index row and
// modified flag are then untouched.
void CRecordVerifyDlg::accept() {
  books::RecordStore& store = m_target.Store();
  const books::RecordId oldId = m_query->recordId;
  books::RecordId newId = 0;
  std::string indexText;
  {
    std::unique_lock lock(store.Mutex());
    auto buffer = books::NewRecordBuffer();
    if (!store.ReadRecord(oldId, buffer.get())) {
      // The record can no longer be read, so the dialog closes without storing anything. The lock
      // goes first because accept emits signals whose slots may need the store.
      lock.unlock();
      QDialog::accept();
      return;
    }
    for (const EditRow& row : kEditRows) {
      const int field = m_query->roleFields[row.role];
      if (IsEditableField(field)) {
        books::SetBufferField(buffer.get(), field,
                              ToAnsi(m_edits[row.role]->text()).substr(0, kStoredLimit));
      }
    }
    const int countryField = m_query->roleFields[kRoleCountry];
    // With no country selected, the record keeps the country it had.
    if (IsEditableField(countryField) && m_country->currentIndex() >= 0) {
      books::SetBufferField(buffer.get(), countryField, ToAnsi(m_country->currentText()));
    }
    // The new record is stored before the old one goes, so that a record
    // the store refuses leaves the old one in place.
    newId = store.AddRecord(buffer.get());
    if (newId != 0) {
      store.DeleteRecord(oldId);
      // Read under the same lock as the change, while the new record is sure to be the one just
      // added. The text stays empty when the index shows no field.
      const int column = m_target.IndexColumnField();
      if (column >= 0) indexText = store.FieldText(newId, column);
    }
  }
  // AddRecord's 0 means refused. The message waits until the lock is released, since a modal box
  // runs an event loop and would otherwise block every other user of the store.
  if (newId == 0) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), kCannotStore,
                             platform::kApplicationTitle, platform::MessageIcon::Error);
    return;
  }
  m_query->recordId = newId;
  m_target.ReplaceIndexRow(oldId, newId, indexText);
  m_target.SetBookModified();
  QDialog::accept();
}

// Copies the address controls into the query for a search. The postal code goes in twice, as text
// and as the number LeadingPostalNumber reads from it, and both must be set together. Without a
// selected country the index is -1 and the country text is empty.
void CRecordVerifyDlg::TakeControls() {
  m_query->SetCity(ToAnsi(m_edits[kRoleCity]->text()));
  m_query->SetState(ToAnsi(m_edits[kRoleState]->text()));
  const std::string postal = ToAnsi(m_edits[kRolePostalCode]->text());
  m_query->SetPostalText(postal);
  m_query->postalNumber = LeadingPostalNumber(postal);
  m_query->countryIndex = m_country->currentIndex();
  m_query->SetCountry(m_country->currentIndex() >= 0 ? ToAnsi(m_country->currentText())
                                                     : std::string());
}

void CRecordVerifyDlg::Find() {
  TakeControls();
  // An index of 0 or below does not settle the country, so the state is first looked for in all
  // countries; FindQueryState then works on what that left in the query.
  if (m_query->countryIndex <= 0) m_database.FindStateAnywhere(*m_query);
  m_database.FindQueryState(*m_query);

  // These come from the stored record, not from the edits, so the picker gets the record's own
  // country and state even after the user has typed others.
  std::string recordCountry, recordState;
  {
    const books::RecordStore& store = m_target.Store();
    std::shared_lock lock(store.Mutex());
    recordCountry = RoleText(store, m_query->recordId, *m_query, kRoleCountry);
    recordState = RoleText(store, m_query->recordId, *m_query, kRoleState);
  }
  CPostalCodePickerDlg picker(m_query, m_database, recordCountry, recordState, this);
  picker.exec();

  // The picker shares the query, so its contents are shown again whatever way the picker was
  // closed. The record itself changes only on Update.
  m_edits[kRoleCity]->setText(FromAnsi(m_query->City()));
  m_edits[kRoleState]->setText(FromAnsi(m_query->State()));
  m_country->setCurrentIndex(m_query->countryIndex);
  m_edits[kRolePostalCode]->setText(m_query->PostalText().empty()
                                        ? QString::number(m_query->postalNumber)
                                        : FromAnsi(m_query->PostalText()));
}

// Adds the typed address to the postal database without storing the record or closing the dialog.
// Each text is cut to a fixed number of bytes before it enters the query.
void CRecordVerifyDlg::Add() {
  m_query->SetCountry(ToAnsi(m_country->currentText()).substr(0, 34));
  m_query->SetState(ToAnsi(m_edits[kRoleState]->text()).substr(0, 29));
  m_query->SetCity(ToAnsi(m_edits[kRoleCity]->text()).substr(0, 69));
  const std::string postal = ToAnsi(m_edits[kRolePostalCode]->text()).substr(0, 19);
  m_query->SetPostalText(postal);
  m_query->postalNumber = LeadingPostalNumber(postal);
  const platform::WindowHandle owner = platform::ui::HandleOf(this);
  // A postal code from which no number can be read counts as missing, just like an empty country,
  // state or city.
  if (m_query->Country().empty() || m_query->State().empty() || m_query->City().empty() ||
      m_query->postalNumber == 0) {
    platform::ShowMessageBox(owner, kNotEnoughFields, platform::kApplicationTitle,
                             platform::MessageIcon::Error);
    return;
  }
  m_database.AddAddress(*m_query, owner);
}

}  // namespace postal::ui
