// Records read from a file straight into the store's blocks against the same
// bytes read through a byte reader: the same ids, byte counts, errors, chain
// and images. Six leading bytes choose the layout, what else happens to the
// store between and within the runs, the run length, the reader's buffer, and
// how many plain records of what size come before the rest, so that small
// inputs reach the ends of blocks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "books/FileByteReader.h"
#include "books/RecordStore.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Step {
  books::RecordId id;
  std::uint32_t consumed;
  books::StoreError error;
  bool operator==(const Step&) const = default;
};

struct Outcome {
  std::vector<Step> steps;
  std::vector<books::RecordId> chain;
  Bytes images;
};

enum class Meddling { None, BetweenRuns, WithinRuns };

void Meddle(books::RecordStore& store) {
  // One buffer for every run: a fresh one costs more than the rest of a run.
  static const auto buffer = [] {
    auto made = books::NewRecordBuffer();
    books::SetBufferField(made.get(), 0, "added meanwhile");
    return made;
  }();
  store.DeleteRecord(store.Head());
  store.AddRecord(buffer.get());
}

// A record as book files hold it, in either layout.
Bytes PlainRecord(std::size_t textLength, bool older) {
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), 0, std::string(textLength, 'p'));
  books::RecordBufferLength(buffer.get());
  buffer->totalLength -= 2;  // no links area
  Bytes image(books::kRecordHeaderSize + buffer->totalLength);
  books::PackRecord(buffer.get(), image.data());
  if (older) {
    const std::uint16_t notes = books::ImageNotesLength(image.data());
    const std::uint16_t data = books::ImageDataLength(image.data());
    books::StoreU16(image.data() + 30, notes);
    books::StoreU16(image.data() + 32, data);
  }
  return image;
}

Outcome Load(const Bytes& file, int kind, int batch, Meddling meddling, int fd,
             std::size_t bufferSize) {
  books::RecordStore store;
  Outcome out;
  books::MemoryByteReader memory(file.data(), file.size());
  books::FileByteReader reader(fd, bufferSize);
  const bool direct = fd >= 0;
  bool more = true;
  for (int run = 0; more; ++run) {
    if (direct) store.BeginFileRecords(reader, batch);
    for (int i = 0; i < batch && more; ++i) {
      Step step{};
      step.id = direct ? store.ReadFileRecord(kind, &step.consumed, &step.error)
                       : store.ReadStoredRecord(kind, memory, &step.consumed, &step.error);
      out.steps.push_back(step);
      more = step.id != 0 || step.error == books::StoreError::BadImage;
      if (meddling == Meddling::WithinRuns && i % 5 == 4) Meddle(store);
    }
    if (direct) store.EndFileRecords();
    if (meddling == Meddling::BetweenRuns && run % 3 == 1) Meddle(store);
  }
  for (books::RecordId id = store.Head(); store.RecordExists(id);
       id = books::ImageNextId(store.RecordData(id))) {
    if (out.chain.size() > store.RecordCount()) __builtin_trap();
    out.chain.push_back(id);
    const std::uint8_t* image = store.RecordData(id);
    out.images.insert(out.images.end(), image,
                      image + books::kRecordHeaderSize + books::ImageDataLength(image));
  }
  if (out.chain.size() != store.RecordCount()) __builtin_trap();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kChoices = 6;
  if (size < kChoices) return 0;
  static constexpr std::size_t kBufferSizes[] = {1, 13, 38, 100, 1000, 4096, 65536, 1 << 20};
  const bool older = (data[0] & 1) != 0;
  const int kind = older ? books::kFileKindQ72 : books::kFileKindQ73;
  const auto meddling = static_cast<Meddling>((data[0] >> 1) % 3);
  const int plain = (data[1] | data[2] << 8) % (3 * books::RecordStore::kSlotsPerBlock + 10);
  const std::size_t plainText = data[3];
  const int batch = data[4] >= 192 ? 1024 : 1 + data[4] % 64;
  const std::size_t bufferSize = kBufferSizes[data[5] % 8];

  Bytes file;
  const Bytes record = PlainRecord(plainText, older);
  file.reserve(record.size() * static_cast<std::size_t>(plain) + size - kChoices);
  for (int i = 0; i < plain; ++i) file.insert(file.end(), record.begin(), record.end());
  file.insert(file.end(), data + kChoices, data + size);

  const int fd = memfd_create("records", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < file.size();) {
    const ssize_t n = write(fd, file.data() + done, file.size() - done);
    if (n <= 0) {
      close(fd);
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);

  const Outcome expected = Load(file, kind, batch, meddling, -1, bufferSize);
  const Outcome got = Load(file, kind, batch, meddling, fd, bufferSize);
  close(fd);
  if (!(got.steps == expected.steps) || got.chain != expected.chain ||
      got.images != expected.images) {
    __builtin_trap();
  }
  return 0;
}
