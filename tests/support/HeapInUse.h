#pragma once
// The bytes the process has allocated and not freed: glibc's count of all
// its arenas, or the sanitizer's own when a sanitizer replaces malloc. For
// tests that check what a long run leaves behind, by heap rather than by
// time.

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVELLA_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVELLA_SANITIZER_HEAP 1
#endif
#endif

#if defined(CORVELLA_SANITIZER_HEAP)
// The sanitizer runtimes' own count (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace test_memory {

inline std::size_t HeapInUse() {
#if defined(CORVELLA_SANITIZER_HEAP)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace test_memory
