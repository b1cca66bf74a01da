#include "postal/ui/PostalCityDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/ui/WidgetText.h"

namespace postal::ui {

CPostalCityDlg::CPostalCityDlg(CPostalDatabase& database, int country, int state, int city,
                               QWidget* parent)
    : QDialog(parent), m_database(database), m_country(country), m_state(state), m_city(city) {
  setWindowTitle("City and Postal Code");
  m_name = new QLineEdit(this);
  m_name->setMaxLength(40);
  m_code = new QLineEdit(this);
  m_code->setMaxLength(5);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QFormLayout(this);
  layout->addRow("City", m_name);
  layout->addRow("Postal Code", m_code);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPostalCityDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPostalCityDlg::reject);
  if (city >= 0) {
    std::string name, code;
    if (m_database.GetCityText(country, state, city, name, code)) {
      m_name->setText(platform::ui::FromAnsi(name));
      m_code->setText(platform::ui::FromAnsi(code));
    }
  }
}

void CPostalCityDlg::accept() {
  const std::string name = platform::ui::ToAnsi(m_name->text());
  const std::int32_t code = LeadingPostalNumber(platform::ui::ToAnsi(m_code->text()));
  const int result = m_city < 0 ? m_database.AddCity(m_country, m_state, code, name)
                                : m_database.UpdateCity(m_country, m_state, m_city, code, name);
  done(result);
}

}  // namespace postal::ui
