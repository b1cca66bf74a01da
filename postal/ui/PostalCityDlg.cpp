/*
 * Supplies the city-specific part of the entry dialog: it loads an existing city's texts on
 * opening and passes the typed ones to the database on OK. The sign of the city position decides
 * between adding and updating.
 */
#include "postal/ui/PostalCityDlg.h"

#include "platform/ui/HelpContext.h"
#include "resources/HelpContexts.h"

namespace postal::ui {

CPostalCityDlg::CPostalCityDlg(CPostalDatabase& database, int country, int state, int city,
                               QWidget* parent)
    : CPostalEntryDlg("City and Postal Code", "City", "Postal Code", 5, parent),
      m_database(database),
      m_country(country),
      m_state(state),
      m_city(city) {
  platform::ui::SetHelpContext(this, HelpContext::kPostalCity);
  if (city >= 0) {
    std::string name, code;
    if (m_database.GetCityText(country, state, city, name, code)) ShowTexts(name, code);
  }
}

int CPostalCityDlg::Save(const std::string& name, const std::string& code) {
  // Only the number taken from the typed code is stored, not the text itself.
  const std::int32_t number = LeadingPostalNumber(code);
  return m_city < 0 ? m_database.AddCity(m_country, m_state, number, name)
                    : m_database.UpdateCity(m_country, m_state, m_city, number, name);
}

}  // namespace postal::ui
