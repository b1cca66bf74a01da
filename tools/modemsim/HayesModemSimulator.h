#pragma once
// A Hayes-compatible modem on a pseudo-terminal pair, for the tests and for
// trying calls by hand: the program opens DevicePath() as its serial port.
// The modem answers AT command lines (ending in a carriage return) with
// numeric result codes after V0, verbose ones before, echoes while E1, and
// answers a dial command with the outcome set for it (a voice dial, ending
// in ';', that connects answers OK). It records every byte
// it receives.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace modemsim {

// Result codes, numbered as the modem sends them in numeric form.
enum class DialOutcome : int {
  Connect = 1,
  NoCarrier = 3,
  Error = 4,
  NoDialtone = 6,
  Busy = 7,
  NoAnswer = 8,
  Silent = -1,  // no answer at all to the dial command
};

class HayesModemSimulator {
 public:
  HayesModemSimulator();
  // Stops the modem and closes the pair.
  ~HayesModemSimulator();
  HayesModemSimulator(const HayesModemSimulator&) = delete;
  HayesModemSimulator& operator=(const HayesModemSimulator&) = delete;

  // Opens the pair and starts answering; false with error when it cannot.
  bool Start(std::string* error = nullptr);
  void Stop();
  // The device of the program's side, e.g. "/dev/pts/7".
  const std::string& DevicePath() const { return devicePath_; }

  void SetDialOutcome(DialOutcome outcome);
  // How long dialing takes before the outcome is sent.
  void SetDialDelay(std::chrono::milliseconds delay);
  // Answers nothing to any command.
  void SetSilent(bool silent);
  // Whether "AT#CID" commands are known (they are unless told otherwise).
  void SetCallerIdSupported(bool supported);
  // An incoming call: the numeric ring result, then the caller's
  // identification, each ending in a carriage return.
  void Ring(const std::string& callerId);
  // Called on the modem's thread with each command line and each reply.
  void SetTrace(std::function<void(const std::string&)> trace);

  // Every byte received so far.
  std::string Received() const;
  // The non-empty command lines received so far, without their carriage
  // return.
  std::vector<std::string> Commands() const;
  // Waits until a command line starting with prefix has come.
  bool WaitForCommand(std::string_view prefix, std::chrono::milliseconds timeout) const;
  void ClearReceived();

 private:
  void Run();
  void HandleLine(const std::string& line);
  std::string Result(int code) const;
  void Send(const std::string& bytes);
  void Trace(const std::string& text);

  int master_ = -1;
  int slave_ = -1;  // kept open so the line never hangs up between calls
  int wake_[2] = {-1, -1};
  std::string devicePath_;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string received_;
  std::vector<std::string> commands_;
  DialOutcome outcome_ = DialOutcome::Connect;
  std::chrono::milliseconds dialDelay_{200};
  bool silent_ = false;
  bool callerIdSupported_ = true;
  std::function<void(const std::string&)> trace_;

  // Modem state (modem thread only).
  std::string line_;
  bool echo_ = true;
  bool verbose_ = true;
  bool quiet_ = false;
  bool dialPending_ = false;
  std::chrono::steady_clock::time_point dialDue_;
  int dialCode_ = 1;
  int callerId_ = 0;
};

}  // namespace modemsim
