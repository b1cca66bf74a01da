#include "postal/ui/PostalStateDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/WidgetText.h"

namespace postal::ui {

CPostalStateDlg::CPostalStateDlg(CPostalDatabase& database, int country, int state, QWidget* parent)
    : QDialog(parent), m_database(database), m_country(country), m_state(state) {
  setWindowTitle("State");
  m_name = new QLineEdit(this);
  m_name->setMaxLength(40);
  m_abbreviation = new QLineEdit(this);
  m_abbreviation->setMaxLength(3);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QFormLayout(this);
  layout->addRow("State", m_name);
  layout->addRow("Abrevation", m_abbreviation);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPostalStateDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPostalStateDlg::reject);
  if (state >= 0) {
    std::string name, abbreviation;
    if (m_database.GetStateText(country, state, name, abbreviation)) {
      m_name->setText(platform::ui::FromAnsi(name));
      m_abbreviation->setText(platform::ui::FromAnsi(abbreviation));
    }
  }
}

void CPostalStateDlg::accept() {
  const std::string name = platform::ui::ToAnsi(m_name->text());
  const std::string abbreviation = platform::ui::ToAnsi(m_abbreviation->text());
  const int result = m_state < 0 ? m_database.AddState(m_country, name, abbreviation)
                                 : m_database.UpdateState(m_country, m_state, name, abbreviation);
  done(result);
}

}  // namespace postal::ui
