#include "platform/Allocator.h"

#include <malloc.h>

namespace platform {

void SetUpAllocator() {
#ifdef M_MMAP_THRESHOLD
  constexpr int kMappedFrom = 128 * 1024;
  constexpr int kArenas = 4;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_ARENA_MAX, kArenas);
#endif
}

}  // namespace platform
