/*
 * Gives each block anonymous memory from mmap, resizes it with mremap, and parks a destroyed
 * block's area in a process-wide pool. The first Resize takes the most recently pooled area before
 * asking for new pages; later calls remap the block's own area when its page count changes. One
 * mutex guards the pool's list and byte count together.
 */
#include "books/BlockPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace books {
namespace {

struct Area {
  void* bytes;
  std::size_t mapped;
};

struct Pool {
  std::mutex mutex;
  std::vector<Area> areas;
  std::size_t bytes = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // areas stay mapped to the end of the process
  return *pool;
}

std::size_t PageSize() {
  static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t WholePages(std::size_t bytes) {
  const std::size_t page = PageSize();
  // Rounds up: with 4096-byte pages, 4096 stays 4096 and 4097 becomes 8192.
  return (bytes + page - 1) / page * page;
}

// Puts pages in place now; where the system cannot, they come on first use.
void Populate(void* bytes, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
  ::madvise(bytes, length, MADV_POPULATE_WRITE);
#else
  (void)bytes;
  (void)length;
#endif
}

bool TakePooled(Area* area) {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  if (pool.areas.empty()) return false;
  *area = pool.areas.back();
  pool.areas.pop_back();
  // Keeps the count equal to the sum of the pooled areas, which the destructor tests against the
  // limit.
  pool.bytes -= area->mapped;
  return true;
}

}  // namespace

BlockPages::~BlockPages() {
  if (bytes_ == nullptr) return;
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mutex);
    // An area that would pass the limit is unmapped below, after the lock is released.
    if (pool.bytes + mapped_ <= kPoolLimit) {
      ::madvise(bytes_, mapped_, MADV_FREE);
      pool.areas.push_back({bytes_, mapped_});
      pool.bytes += mapped_;
      return;
    }
  }
  ::munmap(bytes_, mapped_);
}

std::size_t BlockPages::PooledBytes() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  return pool.bytes;
}

bool BlockPages::Resize(std::size_t size) {
  // Size 0 still maps one page, so bytes_ is non-null after a success.
  const std::size_t wanted = WholePages(size == 0 ? 1 : size);
  if (bytes_ == nullptr) {
    Area area{};
    if (TakePooled(&area)) {
      void* moved = area.mapped == wanted
                        ? area.bytes
                        : ::mremap(area.bytes, area.mapped, wanted, MREMAP_MAYMOVE);
      if (moved == MAP_FAILED) {
        ::munmap(area.bytes, area.mapped);
      } else {
        // Pages marked free may have been taken back: they come in again.
        Populate(moved, wanted);
        bytes_ = static_cast<std::uint8_t*>(moved);
        mapped_ = wanted;
        size_ = size;
        return true;
      }
    }
    void* made = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (made == MAP_FAILED) return false;
    bytes_ = static_cast<std::uint8_t*>(made);
    mapped_ = wanted;
    size_ = size;
    return true;
  }
  if (wanted != mapped_) {
    void* moved = ::mremap(bytes_, mapped_, wanted, MREMAP_MAYMOVE);
    // A failed mremap leaves the old mapping intact, so the members still describe it.
    if (moved == MAP_FAILED) return false;
    // Only the added tail is populated: growing from 8192 to 20480 covers 12288 bytes from offset
    // 8192.
    if (wanted > mapped_) Populate(static_cast<std::uint8_t*>(moved) + mapped_, wanted - mapped_);
    bytes_ = static_cast<std::uint8_t*>(moved);
    mapped_ = wanted;
  }
  size_ = size;
  return true;
}

}  // namespace books
