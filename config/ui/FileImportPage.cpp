/*
 * Sets up the shared file name page for import, with its own settings key, caption and an open
 * dialog.
 */
#include "config/ui/FileImportPage.h"

#include "resources/StringTable.h"

namespace config::ui {

CFileImportPage::CFileImportPage(QWidget* parent)
    : CFileNamePage(StringId::kLastExternalFileImported, QStringLiteral("Import"), false, parent) {}

}  // namespace config::ui
