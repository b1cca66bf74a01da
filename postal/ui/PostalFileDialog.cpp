/*
 * Asks for the file in the platform's open dialog, limited to *.codes names and started in the
 * caller's directory, and returns the chosen path as UTF-8, or no value when the dialog gives back
 * an empty name.
 */
#include "postal/ui/PostalFileDialog.h"

#include <QString>

#include "platform/ui/CommonDialogs.h"

namespace postal::ui {

std::optional<std::string> PostalFileDialog::BrowseForPostalFile(
    const std::string& startDirectory) {
  platform::ui::FileDialogRequest request;
  request.nameFilters = platform::ui::NameFiltersFromFilterText("Postal Codes (*.codes)|*.codes|");
  request.directory = QString::fromStdString(startDirectory);
  request.defaultSuffix = QStringLiteral("codes");
  // The open dialog only offers files that exist.
  const QString chosen = platform::ui::GetOpenFileName(m_owner, request);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

}  // namespace postal::ui
