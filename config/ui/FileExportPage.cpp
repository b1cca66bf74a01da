#include "config/ui/FileExportPage.h"

#include "resources/StringTable.h"

namespace config::ui {

// The export file need not exist yet, so its dialog takes a new name.
CFileExportPage::CFileExportPage(QWidget* parent)
    : CFileNamePage(StringId::kLastExternalFileExported, QStringLiteral("Export"), true, parent) {}

}  // namespace config::ui
