#pragma once
// Stored text is Windows-1252 bytes; widgets speak QString. These two are the
// only crossing point between them.

#include <QString>
#include <string>
#include <string_view>

namespace platform::ui {

QString FromAnsi(std::string_view text);
// Characters outside the code page become '?'.
std::string ToAnsi(const QString& text);

}  // namespace platform::ui
