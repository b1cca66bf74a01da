/*
 * Builds the mail port from the settings file. The program path and the fax command are converted
 * from ANSI to UTF-8, while the From address is passed on as stored.
 */
#include "telephony/MailSystem.h"

#include "common/Settings.h"
#include "platform/AnsiText.h"
#include "platform/CommandLineArgs.h"
#include "platform/services/SendmailPort.h"
#include "resources/StringTable.h"

namespace telephony {

std::unique_ptr<platform::MailPort> OpenMailSystem() {
  const CSettings settings;
  const unsigned section = StringId::kSettingsSection;
  constexpr std::size_t kLongest = CSettings::kPathBufferSize - 1;
  platform::services::SendmailSettings port;
  // The port's own default path is handed in as the fallback for a missing setting.
  port.sendmailPath = platform::AnsiToUtf8(
      settings.GetText(section, StringId::kSendmailProgram, port.sendmailPath, kLongest));
  port.fromAddress = settings.GetText(section, StringId::kMailFromAddress, {}, kLongest);
  const std::string fax = settings.GetText(section, StringId::kFaxCommand, {}, 1024);
  // Split first and converted afterwards, argument by argument; an empty setting adds no argument.
  for (const std::string& arg : platform::SplitCommandLine(fax))
    port.faxCommand.push_back(platform::AnsiToUtf8(arg));
  return std::make_unique<platform::services::CSendmailPort>(std::move(port));
}

}  // namespace telephony
