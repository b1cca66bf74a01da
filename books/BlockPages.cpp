#include "books/BlockPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace books {
namespace {

struct Area {
  void* bytes;
  std::size_t reserved;
  std::size_t resident;
};

// What a pooled area counts against the pool's bound: at least a step, so
// that areas never written cannot pile up.
std::size_t Held(const Area& area) {
  return std::max(area.resident, BlockPages::kPrepareStep);
}

struct Pool {
  std::mutex mutex;
  std::vector<Area> areas;
  std::size_t bytes = 0;  // Held() of the areas kept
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
  pool.bytes -= Held(*area);
  return true;
}

}  // namespace

BlockPages::~BlockPages() {
  if (bytes_ == nullptr) return;
  Pool& pool = ThePool();
  const Area area{bytes_, reserved_, resident_};
  {
    std::lock_guard lock(pool.mutex);
    if (pool.bytes + Held(area) <= kPoolLimit) {
      if (resident_ != 0) ::madvise(bytes_, resident_, MADV_FREE);
      pool.areas.push_back(area);
      pool.bytes += Held(area);
      return;
    }
  }
  ::munmap(bytes_, reserved_);
}

std::size_t BlockPages::PooledBytes() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  return pool.bytes;
}

bool BlockPages::Resize(std::size_t size) {
  const std::size_t wanted = WholePages(size == 0 ? 1 : size);
  if (bytes_ == nullptr) {
    Area area{};
    if (!TakePooled(&area)) {
      // Reserved, not committed: pages come when they are prepared or touched.
      const std::size_t reserve = std::max(kReserve, wanted);
      void* made = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (made == MAP_FAILED) return false;
      area = {made, reserve, 0};
    }
    bytes_ = static_cast<std::uint8_t*>(area.bytes);
    reserved_ = area.reserved;
    resident_ = area.resident;
    size_ = 0;
  }
  if (wanted > reserved_) {
    const std::size_t reserve = std::max(wanted, reserved_ * 2);
    void* moved = ::mremap(bytes_, reserved_, reserve, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
      if (size_ == 0) {
        // A fresh area that cannot be had at all goes back where it came from.
        ::munmap(bytes_, reserved_);
        bytes_ = nullptr;
        reserved_ = resident_ = 0;
      }
      return false;
    }
    bytes_ = static_cast<std::uint8_t*>(moved);
    reserved_ = reserve;
  }
  if (size < size_ && wanted < resident_) {
    // Only pages that may be in place are given back; the rest were never touched.
    ::madvise(bytes_ + wanted, resident_ - wanted, MADV_DONTNEED);
    resident_ = wanted;
  }
  size_ = size;
  return true;
}

void BlockPages::Prepare(std::size_t end, std::size_t expectedEnd) {
  if (end <= resident_) return;
  const std::size_t limit = WholePages(size_);
  const std::size_t target = std::max(end, std::min(resident_ + kPrepareStep, expectedEnd));
  const std::size_t upTo = std::min(limit, WholePages(target));
  if (upTo <= resident_) return;
  // Pages of a pooled area marked free may have been taken back: they come in again.
  Populate(bytes_ + resident_, upTo - resident_);
  resident_ = upTo;
}

}  // namespace books
