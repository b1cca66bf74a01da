#pragma once
// Dialog layouts measured in dialog units: horizontally a quarter, vertically
// an eighth of the dialog font's base units (average character width and
// character height).

#include <QFont>
#include <QRect>

namespace platform::ui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  // A rectangle of (x, y, width, height) in dialog units.
  QRect ToPixels(const QRect& units) const;

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace platform::ui
