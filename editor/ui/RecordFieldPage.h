#pragma once
// One of the record sheet's five field pages (Name, Location, Voice, Data,
// Miscellaneous): a column of labels with the book's field names, beside each
// an edit for the field's text, masked when the field's format has an input
// mask. The Location page adds the country list for field 11.

#include <QWidget>
#include <string>
#include <vector>

#include "books/FieldFormat.h"
#include "books/StoredRecord.h"

class CRecordFieldFormat;
class QComboBox;
class QLabel;

namespace postal {
class CPostalDatabase;
}

namespace editor::ui {

class CRecordFieldPage : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Name, Location, Voice, Data, Miscellaneous };
  static constexpr int kCountryField = 11;

  explicit CRecordFieldPage(Kind kind, QWidget* parent = nullptr);

  Kind PageKind() const { return m_kind; }
  // The tab caption, blanks included.
  QString Caption() const;

  // Labels take the book's field names; every edit is attached again with
  // its field's current mask (a field without one is a plain edit).
  void ApplyFields(const books::BookFields& fields);
  // Detaches every edit: no book is active.
  void ClearMasks();

  // The page's fields from a record, and back. A field the user did not edit
  // gives back its stored bytes, whatever its mask shows of them; an edited
  // one its display text, and a masked edit in which nothing was typed an
  // empty text.
  void Load(const books::RecordBuffer& buffer);
  void Save(books::RecordBuffer* buffer) const;

  // Location page: the country list. While the table is missing or loading
  // the list holds only the record's own country, which is saved unchanged;
  // so is a country that the table does not know, listed after the table's.
  void SetPostalDatabase(postal::CPostalDatabase* database) { m_database = database; }
  QComboBox* CountryList() const { return m_country; }

  // The edit and label of a field (nullptr when the page has none).
  CRecordFieldFormat* Edit(int field) const;
  QLabel* Label(int field) const;
  const std::vector<int>& Fields() const { return m_fields; }

 private:
  bool FillCountries();
  void LoadCountry(std::string country);
  std::string SavedCountry() const;

  Kind m_kind;
  std::vector<int> m_fields;  // the page's fields in row order
  std::vector<CRecordFieldFormat*> m_edits;
  std::vector<int> m_masks;       // each edit's mask number, 0 for a plain edit
  std::vector<QLabel*> m_labels;  // nullptr for a field without a label
  std::vector<std::string> m_loaded;  // each field's value as last loaded
  std::vector<QString> m_shown;       // and what its edit showed of it
  QComboBox* m_country = nullptr;
  QLabel* m_countryLabel = nullptr;
  bool m_bCountriesFilled = false;
  int m_tableCountries = 0;  // the list's entries from the table
  postal::CPostalDatabase* m_database = nullptr;
};

}  // namespace editor::ui
