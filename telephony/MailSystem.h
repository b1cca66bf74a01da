#pragma once
// The mail port the e-mail and fax pages send through, set up from the
// settings file: "Sendmail Program" (default /usr/sbin/sendmail), "Mail From
// Address" (default the login at the host name) and "Fax Command" (a command
// line split into its program and arguments; empty: faxes are refused).

#include <memory>

#include "platform/MailPort.h"

namespace telephony {

std::unique_ptr<platform::MailPort> OpenMailSystem();

}  // namespace telephony
