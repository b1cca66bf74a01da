/*
 * Builds the six pages on one shared ConfigBooks and brings the field lists up to date when a page
 * is asked for. ShowPage reloads the lists from the active book and then turns to the wanted tab.
 * The postal page can turn to the field formats tab through a callback.
 */
#include "config/ui/ConfigSheet.h"

#include <QListWidget>

#include "config/ui/ConfigChangePage.h"
#include "config/ui/ConfigFieldsPage.h"
#include "config/ui/ConfigImportPage.h"
#include "config/ui/ConfigIndexPage.h"
#include "config/ui/ConfigMaskPage.h"
#include "config/ui/FieldLists.h"
#include "platform/ui/HelpContext.h"
#include "postal/ui/ConfigVerifyPage.h"
#include "resources/HelpContexts.h"

namespace config::ui {

CConfigSheet::CConfigSheet(ConfigBooks& books, QWidget* parent)
    : PropertySheet(parent), m_books(books) {
  m_mask = new CConfigMaskPage(books, this);
  m_change = new CConfigChangePage(books, this);
  m_fields = new CConfigFieldsPage(books, this);
  m_index = new CConfigIndexPage(books, this);
  m_import = new CConfigImportPage(books, this);
  m_verify = new postal::ui::CConfigVerifyPage(books, this);
  m_verify->SetShowFieldFormats([this] { setCurrentIndex(kFieldsPage); });
  // Tabs are added in the order of the Page enum, whose values serve directly as tab indexes.
  addTab(m_mask, "Search Records for Data");
  addTab(m_change, "Change Data in Records");
  addTab(m_fields, "Set Format of Fields");
  addTab(m_index, "Set Fields in Main Index");
  addTab(m_import, "Import Accross Network");
  addTab(m_verify, "Postal Codes");
  platform::ui::SetHelpContext(m_mask, HelpContext::kConfigSearch);
  platform::ui::SetHelpContext(m_change, HelpContext::kConfigChange);
  platform::ui::SetHelpContext(m_fields, HelpContext::kConfigFormats);
  platform::ui::SetHelpContext(m_index, HelpContext::kConfigIndex);
  platform::ui::SetHelpContext(m_verify, HelpContext::kConfigVerify);
}

void CConfigSheet::ShowPage(int page) {
  ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  const books::BookFields& fields = view->Book().Fields();
  m_fields->Refill();
  FillFieldList(m_mask->FieldList(), fields);
  FillFieldList(m_change->FieldList(), fields);
  m_change->FieldList()->clearSelection();
  m_index->Refill();
  // Needs the filled list: FillFieldList replaces the items, and their selection is lost with
  // them.
  m_mask->SelectLastFields();
  // A page out of range or disabled leaves the current tab, with the lists already refreshed.
  if (page >= 0 && page < count() && isTabEnabled(page)) setCurrentIndex(page);
}

}  // namespace config::ui
