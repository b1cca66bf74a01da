#pragma once
// Edits one city of a state, or a new one: its name (40 characters) and its
// postal code (5 characters). Ends with the database operation's result:
// the new city's position, 1 for a change, -1 when cancelled or refused.

#include "postal/PostalDatabase.h"
#include "postal/ui/PostalEntryDlg.h"

namespace postal::ui {

class CPostalCityDlg : public CPostalEntryDlg {
  Q_OBJECT
 public:
  // city -1: a new city.
  CPostalCityDlg(CPostalDatabase& database, int country, int state, int city, QWidget* parent);

  QLineEdit* CodeEdit() const { return SecondEdit(); }

 protected:
  int Save(const std::string& name, const std::string& code) override;

 private:
  CPostalDatabase& m_database;
  int m_country;
  int m_state;
  int m_city;
};

}  // namespace postal::ui
