#pragma once
// A report item's stored font and the Qt font it is drawn in.

#include <QFont>
#include <functional>

#include "reports/ReportItem.h"

namespace reports::ui {

// An empty face name: the item has no font of its own.
bool HasItemFont(const ReportFont& font);
QFont QFontFromReportFont(const ReportFont& font);
// dpi converts a font sized in points to the stored pixel height.
ReportFont ReportFontFromQFont(const QFont& font, int dpi);

}  // namespace reports::ui

namespace reports::ui {

// The font dialog for an item (screen fonts, no colours or effects); false
// when cancelled. Tests answer it without showing it.
using ItemFontChooser = std::function<bool(QWidget*, QFont&)>;
bool ChooseItemFont(QWidget* owner, QFont& font);
void SetItemFontChooserForTesting(ItemFontChooser chooser);

}  // namespace reports::ui
