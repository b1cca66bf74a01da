/*
 * Reduces clock readings to minute numbers and lets each new minute through once; Start comes
 * first, and TakeMinute refuses everything until Align has succeeded.
 */
#include "scheduler/MinuteScan.h"

namespace scheduler {

std::int64_t MinuteScan::MinuteKey(const platform::LocalDateTime& t) {
  // Each factor exceeds its field's largest value, such as 13 for months and 32 for days, so
  // different minutes never share a key.
  return ((((static_cast<std::int64_t>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60) +
         t.minute;
}

void MinuteScan::Start(const platform::LocalDateTime& now) {
  startMinute_ = MinuteKey(now);
  lastMinute_ = -1;
  aligned_ = false;
}

bool MinuteScan::Align(const platform::LocalDateTime& now) {
  if (aligned_) return true;
  const std::int64_t minute = MinuteKey(now);
  if (now.second != 0 && minute == startMinute_) return false;
  aligned_ = true;
  lastMinute_ = minute;
  return true;
}

bool MinuteScan::TakeMinute(const platform::LocalDateTime& now) {
  const std::int64_t minute = MinuteKey(now);
  if (!aligned_ || minute == lastMinute_) return false;
  lastMinute_ = minute;
  return true;
}

int MinuteScan::DelayToNextMinute(const platform::LocalDateTime& now) {
  const int past = now.second * 1000 + now.milliseconds;
  // At 59.900 seconds this gives 60000 - 59900 + 20 = 120 ms.
  return 60000 - past + kMarginMs;
}

}  // namespace scheduler
