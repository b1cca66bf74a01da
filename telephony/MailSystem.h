#pragma once
// The mail port the e-mail and fax pages send through, set up from the
// settings file: "Sendmail Program" (default /usr/sbin/sendmail), "Mail From
// Address" (default the login at the host name) and "Fax Command" (a command
// line split into its program and arguments; empty: faxes are refused).

#include <memory>
#include <string>

#include "platform/MailPort.h"

namespace telephony {

std::unique_ptr<platform::MailPort> OpenMailSystem();

// What the user is told, once, when the program that sends e-mail (fax:
// faxes) is not set up: the setting to set, what it holds now and where.
std::string NoMailProgramText(bool fax);

}  // namespace telephony
