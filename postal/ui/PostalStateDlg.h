#pragma once
// Edits one state of a country, or a new one: its name (40 characters) and
// abbreviation (3). Ends with the database operation's result: the new
// state's index, 1 for a change, -1 when cancelled or refused.

#include <QDialog>

#include "postal/PostalDatabase.h"

class QLineEdit;

namespace postal::ui {

class CPostalStateDlg : public QDialog {
  Q_OBJECT
 public:
  // state -1: a new state.
  CPostalStateDlg(CPostalDatabase& database, int country, int state, QWidget* parent);

  QLineEdit* NameEdit() const { return m_name; }
  QLineEdit* AbbreviationEdit() const { return m_abbreviation; }
  void accept() override;
  // Esc and Cancel change nothing.
  void reject() override { done(-1); }

 private:
  CPostalDatabase& m_database;
  int m_country;
  int m_state;
  QLineEdit* m_name;
  QLineEdit* m_abbreviation;
};

}  // namespace postal::ui
