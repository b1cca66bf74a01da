#pragma once
// The data area of one record block: pages mapped for it alone. They are
// obtained already in place (populated in one call) instead of being faulted
// in one at a time as records are first written, which on these machines
// costs more than writing the records; the area grows by remapping, without
// a copy, and a full block gives back the pages past its used end. Areas of
// blocks that go wait, up to a bound, in one pool of the process for the next
// block (their pages marked free, so that the system may take them back
// under pressure): a book loaded or imported after another closed reuses
// pages already in place. Thread-safe between areas; one area is used by one
// thread at a time (the store's lock).

#include <cstddef>
#include <cstdint>

namespace books {

class BlockPages {
 public:
  BlockPages() = default;
  ~BlockPages();
  BlockPages(const BlockPages&) = delete;
  BlockPages& operator=(const BlockPages&) = delete;

  std::uint8_t* data() { return bytes_; }
  std::size_t size() const { return size_; }
  // Makes the area size bytes, keeping the bytes up to the smaller size
  // (bytes past them are undefined). False when the memory cannot be had;
  // the area is then as it was.
  bool Resize(std::size_t size);

  // Bytes that the pool keeps for later blocks.
  static std::size_t PooledBytes();
  // The most the pool keeps.
  static constexpr std::size_t kPoolLimit = std::size_t{256} << 20;

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // whole pages
};

}  // namespace books
