#pragma once
// The edit dialog of one postal entry: a name (40 characters) and one short
// text beside it, OK and Cancel. Ends with what Save returns, -1 when
// cancelled.

#include <QDialog>
#include <string>

class QLineEdit;

namespace postal::ui {

class CPostalEntryDlg : public QDialog {
  Q_OBJECT
 public:
  QLineEdit* NameEdit() const { return m_name; }
  void accept() override;
  // Esc and Cancel change nothing.
  void reject() override { done(-1); }

 protected:
  CPostalEntryDlg(const char* title, const char* nameLabel, const char* secondLabel,
                  int secondMaxLength, QWidget* parent);

  QLineEdit* SecondEdit() const { return m_second; }
  // Shows an existing entry's texts.
  void ShowTexts(const std::string& name, const std::string& second);
  // Adds or changes the entry from the typed texts; the database's result.
  virtual int Save(const std::string& name, const std::string& second) = 0;

 private:
  QLineEdit* m_name;
  QLineEdit* m_second;
};

}  // namespace postal::ui
