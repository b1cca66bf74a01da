/*
 * The sign of the state index selects the mode for the whole dialog: the constructor loads texts
 * only for an index of 0 or more, and Save adds a state when it is negative and updates that state
 * otherwise.
 */
#include "postal/ui/PostalStateDlg.h"

#include "platform/ui/HelpContext.h"
#include "resources/HelpContexts.h"

namespace postal::ui {

CPostalStateDlg::CPostalStateDlg(CPostalDatabase& database, int country, int state, QWidget* parent)
    : CPostalEntryDlg("State", "State", "Abrevation", 3, parent),
      m_database(database),
      m_country(country),
      m_state(state) {
  platform::ui::SetHelpContext(this, HelpContext::kPostalState);
  if (state >= 0) {
    std::string name, abbreviation;
    // When the lookup fails, the edits keep the base dialog's contents.
    if (m_database.GetStateText(country, state, name, abbreviation)) ShowTexts(name, abbreviation);
  }
}

int CPostalStateDlg::Save(const std::string& name, const std::string& abbreviation) {
  return m_state < 0 ? m_database.AddState(m_country, name, abbreviation)
                     : m_database.UpdateState(m_country, m_state, name, abbreviation);
}

}  // namespace postal::ui
