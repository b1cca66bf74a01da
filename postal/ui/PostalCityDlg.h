#pragma once
// Edits one city of a state, or a new one: its name (40 characters) and its
// postal code (5 characters). Ends with the database operation's result:
// the new city's position, 1 for a change, -1 when cancelled or refused.

#include <QDialog>

#include "postal/PostalDatabase.h"

class QLineEdit;

namespace postal::ui {

class CPostalCityDlg : public QDialog {
  Q_OBJECT
 public:
  // city -1: a new city.
  CPostalCityDlg(CPostalDatabase& database, int country, int state, int city, QWidget* parent);

  QLineEdit* NameEdit() const { return m_name; }
  QLineEdit* CodeEdit() const { return m_code; }
  void accept() override;
  // Esc and Cancel change nothing.
  void reject() override { done(-1); }

 private:
  CPostalDatabase& m_database;
  int m_country;
  int m_state;
  int m_city;
  QLineEdit* m_name;
  QLineEdit* m_code;
};

}  // namespace postal::ui
