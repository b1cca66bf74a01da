/*
 * Converts between the font stored with a report item and a QFont, and asks the user for a font.
 * ChooseItemFont prefers the chooser kept in ChooserSlot and otherwise opens the platform's
 * dialog.
 */
#include "reports/ui/ItemFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/WidgetText.h"

namespace reports::ui {

bool HasItemFont(const ReportFont& font) {
  return !font.FaceName().empty();
}

QFont QFontFromReportFont(const ReportFont& font) {
  QFont qfont = platform::ui::QFontFromLogicalFont(std::string(font.FaceName()), font.height,
                                                   font.weight, font.pitchAndFamily);
  qfont.setItalic(font.italic != 0);
  qfont.setUnderline(font.underline != 0);
  qfont.setStrikeOut(font.strikeOut != 0);
  return qfont;
}

ReportFont ReportFontFromQFont(const QFont& qfont, int dpi) {
  ReportFont font;
  int pixels = qfont.pixelSize();
  // A QFont sized in points reports a pixel size of -1, so the size is worked out: 12 points at 96
  // dpi give 12 * 96 / 72 = 16 pixels, stored as -16.
  if (pixels <= 0) pixels = static_cast<int>(std::lround(qfont.pointSizeF() * dpi / 72.0));
  font.height = -pixels;
  font.weight = qfont.weight();
  font.italic = qfont.italic() ? 1 : 0;
  font.underline = qfont.underline() ? 1 : 0;
  font.strikeOut = qfont.strikeOut() ? 1 : 0;
  // 1 marks a fixed pitch and 2 a variable one; the family bits stay zero.
  font.pitchAndFamily = qfont.fixedPitch() ? 1 : 2;
  font.SetFaceName(platform::ui::ToAnsi(qfont.family()));
  return font;
}

}  // namespace reports::ui

namespace reports::ui {
namespace {

// An unset std::function tests false, which is how ChooseItemFont knows that no replacement was
// installed.
ItemFontChooser& ChooserSlot() {
  static ItemFontChooser chooser;
  return chooser;
}

}  // namespace

bool ChooseItemFont(QWidget* owner, QFont& font) {
  if (const ItemFontChooser& chooser = ChooserSlot()) return chooser(owner, font);
  return platform::ui::ChooseFont(owner, font);
}

void SetItemFontChooserForTesting(ItemFontChooser chooser) {
  ChooserSlot() = std::move(chooser);
}

}  // namespace reports::ui
