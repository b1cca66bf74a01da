/*
 * Feeds scripted call states to code that places calls, with no telephone line needed. A test sets
 * the devices and the script, the code under test calls MakeCall, and the Call it gets reports to
 * the LineCallReport passed in. One mutex guards the provider's settings and the list of dialed
 * numbers, while the drop count is an atomic shared with the calls. Each call takes its own copy
 * of the script, so SetScript affects only calls made after it.
 */
#pragma once
// A line provider for tests: its devices are what the test lists, and each
// call plays the states of its script, in order, from a thread of its own,
// then stays up until it is dropped.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/LineProvider.h"

namespace test_lines {

using platform::services::LineCallReport;
using platform::services::LineProviderCall;
using platform::services::LineProviderDevice;

// (state, mode)
using CallScript = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A device that places voice calls and names itself.
inline LineProviderDevice VoiceDevice(std::string name = "Scripted line") {
  LineProviderDevice d;
  d.caps.lineName = std::move(name);
  d.caps.bearerModes = platform::LINEBEARERMODE_VOICE;
  d.caps.mediaModes = platform::LINEMEDIAMODE_INTERACTIVEVOICE;
  d.caps.lineFeatures = platform::LINEFEATURE_MAKECALL;
  return d;
}

class ScriptedLineProvider final : public platform::services::LineProvider {
 public:
  std::vector<LineProviderDevice> Devices() override {
    std::lock_guard lock(mutex_);
    return devices_;
  }
  std::unique_ptr<LineProviderCall> MakeCall(std::size_t device, const LineProviderDevice&,
                                             const std::string& address,
                                             std::shared_ptr<LineCallReport> report) override {
    std::lock_guard lock(mutex_);
    dialed_.emplace_back(device, address);
    return std::make_unique<Call>(script_, std::move(report), drops_);
  }

  void SetDevices(std::vector<LineProviderDevice> devices) {
    std::lock_guard lock(mutex_);
    devices_ = std::move(devices);
  }
  void SetScript(CallScript script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
  }
  std::vector<std::pair<std::size_t, std::string>> Dialed() const {
    std::lock_guard lock(mutex_);
    return dialed_;
  }
  int Drops() const { return drops_->load(); }

 private:
  class Call final : public LineProviderCall {
   public:
    Call(CallScript script, std::shared_ptr<LineCallReport> report,
         std::shared_ptr<std::atomic<int>> drops)
        : drops_(std::move(drops)) {
      thread_ = std::thread([this, script = std::move(script), report = std::move(report)] {
        for (const auto& [state, mode] : script) {
          // A drop is noticed between two states, so a state already being reported still goes
          // through.
          if (dropped_.load()) break;
          report->CallState(state, mode);
        }
      });
    }
    // Without an earlier Drop this waits until the whole script has been reported. The join is
    // needed because destroying a joinable std::thread terminates the program.
    ~Call() override {
      if (thread_.joinable()) thread_.join();
    }
    void Drop() override {
      // exchange returns the earlier value, so dropping a call twice counts once.
      if (!dropped_.exchange(true)) ++*drops_;
    }
    bool Finished() const override { return dropped_.load(); }

   private:
    std::shared_ptr<std::atomic<int>> drops_;
    std::atomic<bool> dropped_{false};
    std::thread thread_;
  };

  mutable std::mutex mutex_;
  std::vector<LineProviderDevice> devices_{VoiceDevice()};
  CallScript script_;
  std::vector<std::pair<std::size_t, std::string>> dialed_;
  // Held jointly with each call, so a call that outlives the provider can still count its drop.
  std::shared_ptr<std::atomic<int>> drops_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace test_lines
