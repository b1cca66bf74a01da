/*
 * Converts between stored font descriptions and QFont, in both directions. QFontFromLogicalFont
 * splits the pitch-and-family byte into a style hint and a pitch, and uses the hint only when
 * FaceAvailable does not find the face. PitchAndFamilyOf builds such a byte again from a font's
 * hint and its resolved pitch.
 */
#include "platform/ui/LogicalFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/WidgetText.h"

namespace platform::ui {

namespace {

constexpr std::uint8_t kFamilyMask = 0xF0;
constexpr std::uint8_t kPitchMask = 3;
constexpr std::uint8_t kFixedPitch = 1;
constexpr std::uint8_t kVariablePitch = 2;
constexpr std::uint8_t kFamilyRoman = 0x10;
constexpr std::uint8_t kFamilySwiss = 0x20;
constexpr std::uint8_t kFamilyModern = 0x30;
constexpr std::uint8_t kFamilyScript = 0x40;
constexpr std::uint8_t kFamilyDecorative = 0x50;

}  // namespace

bool FaceAvailable(const QString& face) {
  if (face.isEmpty()) return false;
  if (QFontDatabase::hasFamily(face)) return true;
  // A face the system stands in for resolves the same whatever the fallback hint.
  QFont serif(face);
  serif.setStyleHint(QFont::Serif);
  QFont sans(face);
  sans.setStyleHint(QFont::SansSerif);
  // For a face that is unknown, the two hints normally lead to different fallback families, so
  // unequal answers mean that nothing stands in for it.
  return QFontInfo(serif).family() == QFontInfo(sans).family();
}

QFont QFontFromLogicalFont(const std::string& ansiFace, int height, int weight,
                           int pitchAndFamily) {
  const QString face = FromAnsi(ansiFace);
  // The low two bits are compared as one value, not tested singly. A byte of 0x31 gives pitch 1,
  // fixed, and family 0x30, hence the typewriter hint and "monospace".
  const bool fixedPitch = (pitchAndFamily & kPitchMask) == kFixedPitch;
  QFont::StyleHint hint = QFont::AnyStyle;
  const char* generic = nullptr;
  switch (pitchAndFamily & kFamilyMask) {
    case kFamilyRoman:
      hint = QFont::Serif;
      generic = "serif";
      break;
    case kFamilySwiss:
      hint = QFont::SansSerif;
      generic = "sans-serif";
      break;
    case kFamilyModern:
      hint = QFont::TypeWriter;
      generic = "monospace";
      break;
    case kFamilyScript:
      hint = QFont::Cursive;
      generic = "cursive";
      break;
    case kFamilyDecorative:
      hint = QFont::Decorative;
      generic = "fantasy";
      break;
    default:
      if (fixedPitch) {
        hint = QFont::TypeWriter;
        generic = "monospace";
      }
      break;
  }
  QFont made;  // the program's font while there is neither face nor hint
  if (!face.isEmpty()) {
    made.setFamily(face);
  } else if (generic != nullptr) {
    made.setFamily(QString::fromLatin1(generic));
  }
  // An empty face counts as unavailable and gets the hint too. A face that is found keeps
  // AnyStyle, for which PitchAndFamilyOf returns no family bits.
  if (!FaceAvailable(face)) made.setStyleHint(hint);
  if (height != 0) made.setPixelSize(std::abs(height));
  // Clamped to the range QFont accepts, so 1200 becomes 1000.
  if (weight > 0) made.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  if (fixedPitch) made.setFixedPitch(true);
  return made;
}

std::uint8_t PitchAndFamilyOf(const QFont& font) {
  std::uint8_t family = 0;
  switch (font.styleHint()) {
    case QFont::Serif:
      family = kFamilyRoman;
      break;
    case QFont::SansSerif:
      family = kFamilySwiss;
      break;
    case QFont::TypeWriter:
      family = kFamilyModern;
      break;
    case QFont::Cursive:
      family = kFamilyScript;
      break;
    case QFont::Decorative:
      family = kFamilyDecorative;
      break;
    default:
      break;
  }
  // QFontInfo describes the font actually matched, not the one requested. One of the two pitch
  // bits is set in either case: a serif hint on a proportional font gives 0x12.
  return static_cast<std::uint8_t>(family |
                                   (QFontInfo(font).fixedPitch() ? kFixedPitch : kVariablePitch));
}

}  // namespace platform::ui
