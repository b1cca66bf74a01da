/*
 * Holds one unowned pointer, so the installer must clear it with nullptr before the object dies.
 */
#include "scheduler/ui/ScheduleFrameOperations.h"

namespace scheduler::ui {
namespace {
ScheduleFrameOperations* installed = nullptr;
}  // namespace

void SetScheduleFrameOperations(ScheduleFrameOperations* operations) {
  installed = operations;
}

ScheduleFrameOperations* GetScheduleFrameOperations() {
  return installed;
}

}  // namespace scheduler::ui
