#pragma once
// Edits one state of a country, or a new one: its name (40 characters) and
// abbreviation (3). Ends with the database operation's result: the new
// state's index, 1 for a change, -1 when cancelled or refused.

#include "postal/PostalDatabase.h"
#include "postal/ui/PostalEntryDlg.h"

namespace postal::ui {

class CPostalStateDlg : public CPostalEntryDlg {
  Q_OBJECT
 public:
  // state -1: a new state.
  CPostalStateDlg(CPostalDatabase& database, int country, int state, QWidget* parent);

  QLineEdit* AbbreviationEdit() const { return SecondEdit(); }

 protected:
  int Save(const std::string& name, const std::string& abbreviation) override;

 private:
  CPostalDatabase& m_database;
  int m_country;
  int m_state;
};

}  // namespace postal::ui
