#pragma once
// Shows a record whose address disagrees with the postal database, marks the
// field that disagrees red on yellow, and lets the user correct and store the
// fields ("Update"), look the city up ("Find") or add the address ("Add ").

#include <QDialog>
#include <array>

#include "postal/PostalDatabase.h"
#include "postal/ui/RecordVerifyTarget.h"

class QComboBox;
class QLineEdit;

namespace postal::ui {

class CRecordVerifyDlg : public QDialog {
  Q_OBJECT
 public:
  // The query holds the record id, the match result and the nine role fields.
  CRecordVerifyDlg(PostalQuery* query, CPostalDatabase& database, RecordVerifyTarget& target,
                   QWidget* parent);

  // The edit of a role (none for the country, which is the combo box).
  QLineEdit* Edit(AddressRole role) const;
  QComboBox* CountryList() const { return m_country; }
  // The control marked red on yellow, nullptr when none.
  QWidget* Highlighted() const { return m_highlighted; }

  void accept() override;  // "Update"
  void Find();
  void Add();

 private:
  void TakeControls();

  PostalQuery* m_query;
  CPostalDatabase& m_database;
  RecordVerifyTarget& m_target;
  std::array<QLineEdit*, kRoleCount> m_edits{};
  QComboBox* m_country = nullptr;
  QWidget* m_highlighted = nullptr;
};

}  // namespace postal::ui
