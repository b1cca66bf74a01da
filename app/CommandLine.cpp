/*
 * Separates server switches from book names in the program's arguments. IsServerSwitch is the
 * single test behind both the switch lookup and RawCommandLine, so no argument counts as both.
 */
#include "app/CommandLine.h"

#include <QStringList>
#include <cctype>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, hence the casts for bytes
    // above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

bool IsServerSwitch(std::string_view argument) {
  // Two dashes are tested first; otherwise "--Embedding" would lose one dash and match neither
  // word.
  if (argument.starts_with("--")) {
    argument.remove_prefix(2);
  } else if (argument.starts_with('-') || argument.starts_with('/')) {
    argument.remove_prefix(1);
  } else {
    return false;
  }
  return EqualsIgnoringCase(argument, "Embedding") || EqualsIgnoringCase(argument, "Automation");
}

bool HasServerSwitch(const QStringList& arguments) {
  return ServerSwitchOf(arguments).has_value();
}

std::optional<QString> ServerSwitchOf(const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (IsServerSwitch(argument.toStdString())) return argument;
  }
  return std::nullopt;
}

std::string RawCommandLine(const QStringList& arguments) {
  std::string raw;
  for (const QString& argument : arguments) {
    const std::string text = argument.toStdString();
    // The arguments "a", "-Embedding", "b" give "a|b". Other arguments that begin with a dash stay
    // in as names.
    if (IsServerSwitch(text)) continue;
    if (!raw.empty()) raw += '|';
    raw += text;
  }
  return raw;
}
