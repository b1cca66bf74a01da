#include "editor/ui/RecordFieldPage.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "books/DateStamp.h"
#include "editor/InputMask.h"
#include "editor/ui/RecordFieldFormat.h"
#include "platform/ui/WidgetText.h"
#include "postal/FoldedText.h"
#include "postal/PostalDatabase.h"

namespace editor::ui {
namespace {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

constexpr int kMiddleNameField = 2;
constexpr const char* kDefaultCountry = "USA";

struct PageLayout {
  const char* caption;
  std::vector<int> fields;  // row order; the Name page's middle name shares row 0
};

const PageLayout& LayoutOf(CRecordFieldPage::Kind kind) {
  // Field 2 has to follow field 1 directly: the constructor adds it to the row layout that field 1
  // created.
  static const PageLayout kName{"  Name  ", {1, 2, 3, 5, 6, 0, 4}};
  // Field 11 is absent because the country has a combo box instead of an edit; Load and Save
  // handle it apart from the loop.
  static const PageLayout kLocation{"  Location  ", {7, 8, 9, 10}};
  static const PageLayout kVoice{"  Voice  ", {12, 13, 14, 15, 16}};
  static const PageLayout kData{"  Data  ", {17, 18, 19, 20, 21}};
  static const PageLayout kMisc{"Miscellaneous", {22, 23, 24, 25, 26, 27}};
  switch (kind) {
    case CRecordFieldPage::Kind::Name:
      return kName;
    case CRecordFieldPage::Kind::Location:
      return kLocation;
    case CRecordFieldPage::Kind::Voice:
      return kVoice;
    case CRecordFieldPage::Kind::Data:
      return kData;
    case CRecordFieldPage::Kind::Miscellaneous:
      break;
  }
  return kMisc;
}

}  // namespace

CRecordFieldPage::CRecordFieldPage(Kind kind, QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_fields(LayoutOf(kind).fields),
      m_loaded(m_fields.size()),
      m_shown(m_fields.size()) {
  auto* grid = new QGridLayout(this);
  int row = 0;
  QHBoxLayout* firstRow = nullptr;
  for (int field : m_fields) {
    auto* edit = new CRecordFieldFormat(this);
    edit->setObjectName(QStringLiteral("field%1").arg(field));
    m_edits.push_back(edit);
    m_masks.push_back(0);
    if (field == kMiddleNameField) {
      // The middle name sits beside the first name, under its label.
      m_labels.push_back(nullptr);
      firstRow->addWidget(edit, 1);
      continue;
    }
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label%1").arg(field));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(edit);
    m_labels.push_back(label);
    grid->addWidget(label, row, 0);
    if (kind == Kind::Name && row == 0) {
      firstRow = new QHBoxLayout;
      firstRow->addWidget(edit, 3);
      grid->addLayout(firstRow, row, 1);
    } else {
      grid->addWidget(edit, row, 1);
    }
    ++row;
  }
  if (kind == Kind::Location) {
    m_countryLabel = new QLabel(this);
    m_countryLabel->setObjectName(QStringLiteral("label%1").arg(kCountryField));
    m_countryLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_country = new QComboBox(this);
    m_country->setObjectName(QStringLiteral("country"));
    m_countryLabel->setBuddy(m_country);
    grid->addWidget(m_countryLabel, row, 0);
    grid->addWidget(m_country, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(row, 1);
}

QString CRecordFieldPage::Caption() const {
  return QString::fromLatin1(LayoutOf(m_kind).caption);
}

CRecordFieldFormat* CRecordFieldPage::Edit(int field) const {
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    if (m_fields[i] == field) return m_edits[i];
  }
  return nullptr;
}

// Returns null for the middle name too, not only for fields of other pages.
QLabel* CRecordFieldPage::Label(int field) const {
  if (field == kCountryField) return m_countryLabel;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    if (m_fields[i] == field) return m_labels[i];
  }
  return nullptr;
}

void CRecordFieldPage::ApplyFields(const books::BookFields& fields) {
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    if (m_labels[i] != nullptr) m_labels[i]->setText(FromAnsi(fields.GetFieldName(m_fields[i])));
    CRecordFieldFormat* edit = m_edits[i];
    if (edit->IsAttached()) edit->Detach();
    // Together with ClearMasks this keeps a rule: the number is nonzero only while the edit is
    // attached with that mask. Hence it is reset here and set again only after the mask was
    // accepted.
    m_masks[i] = 0;
    const int mask = fields.FieldMaskNumber(m_fields[i]);
    if (mask == 0) continue;
    edit->Attach();
    // A refused mask number leaves a plain edit, so the field can still be shown and changed.
    if (!edit->SetMaskByIndex(mask)) {
      edit->Detach();
      continue;
    }
    m_masks[i] = mask;
    // The record pages' behaviour: the caret stays where it is put, the
    // Insert key switches between inserting and overwriting.
    edit->SetSelectAllOnFocus(false);
    edit->SetInsertKeyToggles(true);
    edit->SetInsertMode(true);
  }
  if (m_countryLabel != nullptr) {
    m_countryLabel->setText(FromAnsi(fields.GetFieldName(kCountryField)));
  }
}

void CRecordFieldPage::ClearMasks() {
  for (CRecordFieldFormat* edit : m_edits) {
    if (edit->IsAttached()) edit->Detach();
  }
  std::fill(m_masks.begin(), m_masks.end(), 0);
}

void CRecordFieldPage::Load(const books::RecordBuffer& buffer) {
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const std::string_view value = books::BufferFieldText(buffer, m_fields[i]);
    CRecordFieldFormat* edit = m_edits[i];
    if (edit->IsAttached() && IsDateMask(m_masks[i])) {
      // A stamp of an older book ("12/19/126 - ...") would not fit the two
      // year positions; shown with its two-digit year it keeps its date.
      edit->LoadValue(books::WithTwoDigitYear(value));
    } else if (edit->IsAttached()) {
      edit->LoadValue(value);
    } else {
      edit->setText(FromAnsi(value));
    }
    edit->setCursorPosition(0);
    m_loaded[i] = std::string(value);
    m_shown[i] = edit->text();
  }
  if (m_country != nullptr) {
    LoadCountry(std::string(books::BufferFieldText(buffer, kCountryField)));
  }
}

void CRecordFieldPage::Save(books::RecordBuffer* buffer) const {
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const CRecordFieldFormat* edit = m_edits[i];
    // Untouched, a value that does not fit the mask ("555-1234" in a
    // "(999) NNN-NNNN" field) is kept as it was stored, not as shown.
    if (edit->text() == m_shown[i]) {
      books::SetBufferField(buffer, m_fields[i], m_loaded[i]);
      continue;
    }
    std::string value = edit->DisplayText();
    // A masked edit in which nothing was typed stores nothing, not its blanks.
    if (edit->IsAttached()) edit->HasText(value);
    books::SetBufferField(buffer, m_fields[i], value);
  }
  if (m_country != nullptr) books::SetBufferField(buffer, kCountryField, SavedCountry());
}

// Needs m_country, so it may run on the Location page only. It returns false until the table is
// loaded and has names, and LoadCountry then tries again with the next record. Once filled, the
// list is not rebuilt.
bool CRecordFieldPage::FillCountries() {
  if (m_bCountriesFilled) return true;
  if (m_database == nullptr || m_database->GetLoadState() != postal::PostalLoadState::Loaded)
    return false;
  const std::vector<std::string> names = m_database->GetCountryListNames();
  if (names.empty()) return false;
  m_country->clear();
  for (const std::string& name : names) m_country->addItem(FromAnsi(name));
  m_tableCountries = m_country->count();
  m_bCountriesFilled = true;
  return true;
}

void CRecordFieldPage::LoadCountry(std::string country) {
  // A record without a country shows the default, and Save then stores it like a chosen one.
  if (country.empty()) country = kDefaultCountry;
  if (FillCountries()) {
    // The list holds the table's countries (position = country index) and,
    // after them, the record's own country when the table does not know it.
    while (m_country->count() > m_tableCountries) m_country->removeItem(m_tableCountries);
    const int index = m_database->FindCountry(country);
    // Index 0 can mean the first country or no match, so the name decides. With 200 table
    // countries, an unknown one is added at position 200 and selected there.
    if (index == 0 && !postal::EqualsNoCase(m_database->GetCountryName(0), country)) {
      m_country->addItem(FromAnsi(country));
      m_country->setCurrentIndex(m_tableCountries);
      return;
    }
    m_country->setCurrentIndex(index);
    return;
  }
  // Without the table only the record's own country can be shown; it is
  // saved as it came.
  m_country->clear();
  m_country->addItem(FromAnsi(country));
  m_country->setCurrentIndex(0);
}

// With 200 table countries, positions 0 to 199 store the table's name, position 200 the record's
// own text, and no selection (-1) counts as 0. Storing the table's name also replaces a spelling
// that differed only in case.
std::string CRecordFieldPage::SavedCountry() const {
  if (!m_bCountriesFilled) return ToAnsi(m_country->currentText());
  int index = m_country->currentIndex();
  // A country the table does not know is kept as the record had it.
  if (index >= m_tableCountries) return ToAnsi(m_country->itemText(index));
  if (index < 0) index = 0;
  return m_database->GetCountryName(index);
}

}  // namespace editor::ui
