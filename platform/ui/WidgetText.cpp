/*
 * Converts between stored bytes and QString by way of UTF-8, passing lengths explicitly instead of
 * relying on a terminating zero.
 */
#include "platform/ui/WidgetText.h"

#include "platform/AnsiText.h"

namespace platform::ui {

QString FromAnsi(std::string_view text) {
  const std::string utf8 = platform::AnsiToUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToAnsi(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return platform::Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace platform::ui
