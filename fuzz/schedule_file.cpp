// The ".ZQS" schedule reader: any bytes are read or refused without harm, and
// what is read writes back to bytes that read to the same schedule (a save
// reverses the chain, so two saves restore the first order).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "scheduler/ScheduleFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scheduler::CScheduleFile file;
  if (!file.LoadBytes(std::span(data, size)).Ok()) return 0;
  const std::vector<std::uint8_t> first = file.SaveBytes();
  scheduler::CScheduleFile reversed;
  if (!reversed.LoadBytes(first).Ok()) std::abort();
  scheduler::CScheduleFile again;
  if (!again.LoadBytes(reversed.SaveBytes()).Ok()) std::abort();
  if (again.SaveBytes() != first) std::abort();
  return 0;
}
