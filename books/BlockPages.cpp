#include "books/BlockPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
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
  pool.bytes -= Held(*area);
  return true;
}

// A fresh area: reserved, not committed; pages come when they are prepared
// or touched.
bool ReserveArea(std::size_t bytes, Area* area) {
  const std::size_t reserve = std::max(BlockPages::kReserve, bytes);
  void* made = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (made == MAP_FAILED) return false;
  *area = {made, reserve, 0};
  return true;
}

// One thread of the process puts the pages of the next areas in place while
// the current one is written, keeping a few ready so that a wake-up late by
// a block does not leave the writer to do it; it sleeps between requests.
class NextAreaPreparer {
 public:
  static constexpr std::size_t kDepth = 3;
  static constexpr std::size_t kPopulateStep = std::size_t{32} << 10;

  void Request(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    bytes_ = WholePages(bytes);
    wanted_ = kDepth - std::min(kDepth, ready_.size());
    wake_.notify_one();
  }

  // A prepared area, when there is one.
  bool Take(Area* area) {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return false;
    *area = ready_.back();
    ready_.pop_back();
    return true;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return wanted_ != 0; });
      --wanted_;
      const std::size_t bytes = bytes_;
      lock.unlock();
      Area area{};
      const bool made = TakePooled(&area) || ReserveArea(bytes, &area);
      // A step at a time: populating holds the process's memory map for
      // reading, and the writer's own map changes (its allocator's) wait.
      const std::size_t upTo = made ? std::min(bytes, area.reserved) : 0;
      while (area.resident < upTo) {
        const std::size_t step = std::min(upTo - area.resident, kPopulateStep);
        Populate(static_cast<std::uint8_t*>(area.bytes) + area.resident, step);
        area.resident += step;
      }
      lock.lock();
      if (made) ready_.push_back(area);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::size_t bytes_ = 0;   // what each area is to have in place
  std::size_t wanted_ = 0;  // areas still to prepare
  std::vector<Area> ready_;
  std::thread thread_;  // runs to the end of the process
};

NextAreaPreparer& ThePreparer() {
  static auto* preparer = new NextAreaPreparer;  // its thread outlives static destructors
  return *preparer;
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

void BlockPages::PrepareNext(std::size_t bytes) {
  ThePreparer().Request(std::min(bytes, kReserve));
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
    if (!ThePreparer().Take(&area) && !TakePooled(&area) && !ReserveArea(wanted, &area))
      return false;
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
