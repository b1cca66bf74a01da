/*
 * Holds the two-field form shared by the postal entry dialogs. OK passes both texts to the derived
 * class's Save, and the number it returns becomes the dialog's result in place of the usual
 * accepted code.
 */
#include "postal/ui/PostalEntryDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/WidgetText.h"

namespace postal::ui {

CPostalEntryDlg::CPostalEntryDlg(const char* title, const char* nameLabel, const char* secondLabel,
                                 int secondMaxLength, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  m_name = new QLineEdit(this);
  m_name->setMaxLength(40);
  m_second = new QLineEdit(this);
  m_second->setMaxLength(secondMaxLength);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QFormLayout(this);
  layout->addRow(nameLabel, m_name);
  layout->addRow(secondLabel, m_second);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPostalEntryDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPostalEntryDlg::reject);
}

void CPostalEntryDlg::ShowTexts(const std::string& name, const std::string& second) {
  m_name->setText(platform::ui::FromAnsi(name));
  m_second->setText(platform::ui::FromAnsi(second));
}

// Closes the dialog whatever Save returns, a refusal included. Position 0 equals
// QDialog::Rejected, so callers must test for -1 rather than for Accepted.
void CPostalEntryDlg::accept() {
  done(Save(platform::ui::ToAnsi(m_name->text()), platform::ui::ToAnsi(m_second->text())));
}

}  // namespace postal::ui
