#pragma once
// When a calendar scans its events: it aligns itself to the start of a
// minute, skips the minute of the alignment, then scans once in each later
// minute. The timer that drives it is armed afresh for the start of the next
// minute at every scan, so it neither drifts nor scans a minute twice when
// it fires a little early; a minute in which it could not run (the program
// was busy) is not caught up.

#include <cstdint>

#include "platform/LocalTime.h"

namespace scheduler {

class MinuteScan {
 public:
  // Milliseconds past the start of the next minute that the timer aims at,
  // so that it fires inside that minute.
  static constexpr int kMarginMs = 20;

  // At the view's first update.
  void Start(const platform::LocalDateTime& now);
  // A poll of the alignment timer: true once the clock shows the start of a
  // minute (or a later minute than the start, when a poll came late). The
  // minute aligned in is taken as scanned.
  bool Align(const platform::LocalDateTime& now);
  bool IsAligned() const { return aligned_; }
  // The scan timer fired: true when this minute has not been scanned yet.
  bool TakeMinute(const platform::LocalDateTime& now);
  // Milliseconds from now to just past the start of the next minute.
  static int DelayToNextMinute(const platform::LocalDateTime& now);

 private:
  static std::int64_t MinuteKey(const platform::LocalDateTime& time);

  std::int64_t startMinute_ = 0;
  std::int64_t lastMinute_ = -1;
  bool aligned_ = false;
};

}  // namespace scheduler
