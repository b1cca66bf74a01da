#include "config/ui/ConfigImportPage.h"

namespace config::ui {

CConfigImportPage::CConfigImportPage(QWidget* parent) : QWidget(parent) {
  setEnabled(false);
}

}  // namespace config::ui
