#pragma once
// Fonts as files store them: a face name, a height in pixels, a weight and a
// pitch-and-family byte. One reading of that byte for every window and printout.

#include <QFont>
#include <QString>
#include <cstdint>
#include <string>

namespace platform::ui {

// Whether the system has the face, itself or through a stand-in made for it
// (a metric-compatible font answering to its name).
bool FaceAvailable(const QString& face);

// The face decides when it is there; without it the family bits are the hint
// for a stand-in, and a fixed pitch asks for a typewriter face. A height of 0
// and a weight of 0 or less keep the defaults; the height's sign is ignored.
QFont QFontFromLogicalFont(const std::string& ansiFace, int height, int weight, int pitchAndFamily);

// The family bits from the font's style hint, the pitch bits from its pitch.
std::uint8_t PitchAndFamilyOf(const QFont& font);

}  // namespace platform::ui
