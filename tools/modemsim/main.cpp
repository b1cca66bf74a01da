// corvella-modem-sim: a Hayes modem on a pseudo-terminal, to watch a call go
// through by hand. It prints the device to put in the settings file as the
// port's device ("COM1 Device=/dev/pts/N" in the [Corvella] section) and
// every command and reply, until it is interrupted.
//
//   corvella-modem-sim [--outcome connect|busy|no-answer|no-carrier|no-dialtone|
//                                error|silent]
//                      [--delay MILLISECONDS] [--location FILE] [--line]
//
// --location writes a location file that dials through the modem on COM1
// (point the setting "Location File" at it); with --line it dials through
// the telephony line service instead, whose line device is the same modem.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/AtomicFile.h"
#include "telephony/PhoneLocation.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) {
  g_stop = 1;
}

bool ParseOutcome(const char* text, modemsim::DialOutcome* outcome) {
  using modemsim::DialOutcome;
  const struct {
    const char* name;
    DialOutcome outcome;
  } kOutcomes[] = {{"connect", DialOutcome::Connect},        {"busy", DialOutcome::Busy},
                   {"no-answer", DialOutcome::NoAnswer},     {"no-carrier", DialOutcome::NoCarrier},
                   {"no-dialtone", DialOutcome::NoDialtone}, {"error", DialOutcome::Error},
                   {"silent", DialOutcome::Silent}};
  for (const auto& entry : kOutcomes) {
    if (std::strcmp(text, entry.name) == 0) {
      *outcome = entry.outcome;
      return true;
    }
  }
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: corvella-modem-sim [--outcome connect|busy|no-answer|no-carrier|no-dialtone|"
               "error|silent] [--delay MILLISECONDS] [--location FILE] [--line]\n");
  return 2;
}

bool WriteModemLocation(const std::string& path, bool line) {
  telephony::CPhoneLocation location(0, nullptr, false);
  location.OpenLocationFile(path, false);
  location.Header().SetUseTelephony(line ? 1 : 0);
  location.Header().SetComPort(0);
  return platform::WriteFileAtomically(path, location.FileBytes(false));
}

}  // namespace

int main(int argc, char** argv) {
  modemsim::DialOutcome outcome = modemsim::DialOutcome::Connect;
  int delay = 1500;
  std::string location;
  bool lineService = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--outcome" && i + 1 < argc) {
      if (!ParseOutcome(argv[++i], &outcome)) return Usage();
    } else if (arg == "--delay" && i + 1 < argc) {
      delay = std::atoi(argv[++i]);
    } else if (arg == "--location" && i + 1 < argc) {
      location = argv[++i];
    } else if (arg == "--line") {
      lineService = true;
    } else {
      return Usage();
    }
  }
  if (!location.empty()) {
    if (!WriteModemLocation(location, lineService)) {
      std::fprintf(stderr, "cannot write %s\n", location.c_str());
      return 1;
    }
    std::printf("Location File=%s\n", location.c_str());
  }

  modemsim::HayesModemSimulator modem;
  modem.SetDialOutcome(outcome);
  modem.SetDialDelay(std::chrono::milliseconds(delay));
  modem.SetTrace([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  std::string error;
  if (!modem.Start(&error)) {
    std::fprintf(stderr, "cannot start the modem: %s\n", error.c_str());
    return 1;
  }
  std::printf("COM1 Device=%s\n", modem.DevicePath().c_str());
  std::fflush(stdout);
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  while (g_stop == 0) ::pause();
  return 0;
}
