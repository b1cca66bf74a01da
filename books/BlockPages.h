#pragma once
// The data area of one record block: address space reserved for it alone,
// with pages put in place (populated a step at a time) just ahead of the
// bytes written, instead of being faulted in one at a time, which on these
// machines costs more than writing the records. The area grows inside its
// reservation without a system call, and past it by remapping, without a
// copy; shrinking gives back the pages in place past the new size. Areas of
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
  // (bytes past them are undefined). May move the area when it grows. False
  // when the memory cannot be had; the area is then as it was.
  bool Resize(std::size_t size);
  // Puts the pages of the first end bytes (at most size()) in place before
  // they are written, up to a step more at a time while the writer expects
  // to reach expectedEnd: pages past what a full block keeps would only be
  // given back.
  void Prepare(std::size_t end, std::size_t expectedEnd);
  // The first end bytes are usable and were prepared.
  bool Ready(std::size_t end) const { return end <= size_ && end <= resident_; }

  // Has a few areas with their first bytes in place made ready, on a thread
  // of its own, for the next areas that start: a writer filling block after
  // block (a book being loaded) finds the next one's pages in place instead
  // of putting them there itself, which costs it more than the reading.
  static void PrepareNext(std::size_t bytes);

  // Bytes that the pool keeps for later blocks.
  static std::size_t PooledBytes();
  // The most the pool keeps.
  static constexpr std::size_t kPoolLimit = std::size_t{256} << 20;
  // Address space reserved for an area at first; a block of 1400 records of
  // up to 1.4 KiB each grows without moving.
  static constexpr std::size_t kReserve = std::size_t{2} << 20;
  // The least that Prepare puts in place at a time.
  static constexpr std::size_t kPrepareStep = std::size_t{64} << 10;

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t reserved_ = 0;  // whole pages
  std::size_t resident_ = 0;  // whole pages from the start that may be in place
};

}  // namespace books
