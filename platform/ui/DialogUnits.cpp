/*
 * Converts dialog units to pixels from the metrics of one font: a horizontal unit is a quarter of
 * the average letter width, a vertical one an eighth of the font height. Both bases are fixed in
 * the constructor.
 */
#include "platform/ui/DialogUnits.h"

#include <QFontMetrics>
#include <algorithm>

namespace platform::ui {

namespace {

// units * base / divisor, rounded half away from zero.
int Scale(int units, int base, int divisor) {
  // Widened first, so the product cannot overflow an int. With base 7 and divisor 4, 5 units give
  // (35 + 2) / 4 = 9, and -5 units give -9.
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor
                                       : -((-product + half) / divisor));
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width of the 52 Latin letters, rounded.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halves round up: a total of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7 for an average of
  // 6.5.
  baseWidth_ = std::max(1, (letters / 26 + 1) / 2);
  baseHeight_ = std::max(1, metrics.height());
}

int DialogUnits::ToPixelsX(int units) const {
  return Scale(units, baseWidth_, 4);
}

int DialogUnits::ToPixelsY(int units) const {
  return Scale(units, baseHeight_, 8);
}

QRect DialogUnits::ToPixels(const QRect& units) const {
  return QRect(ToPixelsX(units.x()), ToPixelsY(units.y()), ToPixelsX(units.width()),
               ToPixelsY(units.height()));
}

}  // namespace platform::ui
