// Reading a book file straight into the store's blocks gives what reading it
// through a byte reader gives: the same ids, byte counts, errors, images and
// chain, wherever the runs end, and whatever the store's other users do
// between the records and between the runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "books/FileByteReader.h"
#include "books/RecordStore.h"
#include "platform/LocalTime.h"

namespace books {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An image as book files hold it: the data length is exactly the sum.
Bytes Image(const std::string& field0, const std::string& notes = {},
            const std::vector<std::string>& links = {}) {
  // Packing into this temporary buffer lets PackRecord lay out the image, so the tests don't
  // repeat the field layout by hand.
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 0, field0);
  SetBufferField(buffer.get(), kNotesField, notes);
  for (const std::string& link : links) AddBufferLink(buffer.get(), link);
  RecordBufferLength(buffer.get());
  // Without links the computed length still counts two spare bytes: a lone two-byte field gives 4.
  // Taking them off here, before the image is sized, keeps the data length equal to the bytes the
  // fields fill.
  if (links.empty()) buffer->totalLength -= 2;
  Bytes image(kRecordHeaderSize + buffer->totalLength);
  // A next id left over in the file. Load follows next ids to walk the chain, so a reader that
  // kept this one would lead the walk astray.
  SetImageNextId(image.data(), 12345);
  PackRecord(buffer.get(), image.data());
  return image;
}

// The older layout of the same record (no links).
Bytes OlderImage(const std::string& field0, const std::string& notes) {
  Bytes image = Image(field0, notes);
  // The stores below rewrite header bytes 28 to 37, so both lengths are taken out first.
  const std::uint16_t notesLength = ImageNotesLength(image.data());
  const std::uint16_t dataLength = ImageDataLength(image.data());
  StoreU16(image.data() + 28, 0x7777);
  StoreU16(image.data() + 30, notesLength);
  StoreU16(image.data() + 32, dataLength);
  StoreU32(image.data() + 34, 0xDEADBEEF);
  return image;
}

void Append(Bytes* file, const Bytes& image) { file->insert(file->end(), image.begin(), image.end()); }

// Records of many sizes, some with notes and links.
void AppendContacts(Bytes* file, int n, int seed) {
  for (int i = 0; i < n; ++i) {
    // Repeatable sizes rather than random ones, so two loads can be compared. With seed 1, i = 1
    // gives k = 7920: an empty name, 720 bytes of notes and two links, the second of 120 bytes.
    const int k = i * 7919 + seed;
    const std::string name(static_cast<std::size_t>(k % 240), static_cast<char>('a' + k % 26));
    const std::string notes = k % 4 == 0 ? std::string(static_cast<std::size_t>(k % 900), 'n') : "";
    std::vector<std::string> links;
    if (k % 5 == 0) links = {"/home/a/link" + std::to_string(i), std::string(k % 300, 'l')};
    Append(file, Image(name, notes, links));
  }
}

struct FileCase {
  const char* name;
  int kind;
  Bytes bytes;
};

std::vector<FileCase> Cases() {
  std::vector<FileCase> cases;
  cases.push_back({"empty", kFileKindQ73, {}});
  {
    FileCase c{"three blocks", kFileKindQ73, {}};
    AppendContacts(&c.bytes, 3500, 1);
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"one whole block", kFileKindQ73, {}};
    // The last record of the file also takes the last slot of a block, so the end of the file is
    // met just as a new block would begin.
    AppendContacts(&c.bytes, RecordStore::kSlotsPerBlock, 2);
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"bad images", kFileKindQ73, {}};
    AppendContacts(&c.bytes, 1399, 3);
    for (int i = 0; i < 3; ++i) {
      Bytes bad = Image("bad" + std::to_string(i), "some notes");
      bad[0] = 250;  // field 0 runs past the data
      Append(&c.bytes, bad);
      // Good records follow each bad one, so a reader that stopped at a bad image, or skipped the
      // wrong number of bytes, would show up here.
      AppendContacts(&c.bytes, 600, 4 + i);
    }
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"cut in its data", kFileKindQ73, {}};
    AppendContacts(&c.bytes, 1500, 8);
    Bytes cut = Image("cut short", std::string(500, 'x'));
    // The whole image is 38 + 9 + 500 = 547 bytes. The 247 left hold a complete header whose data
    // length promises more than the file has.
    cut.resize(cut.size() - 300);
    Append(&c.bytes, cut);
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"cut in its links", kFileKindQ73, {}};
    AppendContacts(&c.bytes, 1401, 9);
    Bytes cut = Image("links", "notes", {"ab", "cde"});
    // The links close the image, so losing two bytes leaves the fields and notes whole.
    cut.resize(cut.size() - 2);
    Append(&c.bytes, cut);
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"bad and cut", kFileKindQ73, {}};
    AppendContacts(&c.bytes, 700, 10);
    Bytes bad = Image("bad", "", {"ab"});
    bad[0] = 250;
    // Two faults in one record: field 0 overruns the data and the last byte is absent. Both ways
    // of reading must settle on the same error.
    bad.resize(bad.size() - 1);
    Append(&c.bytes, bad);
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"stray bytes", kFileKindQ73, {}};
    AppendContacts(&c.bytes, RecordStore::kSlotsPerBlock, 11);
    // Twenty bytes are fewer than the 38 of a header, so no further record can even begin.
    c.bytes.insert(c.bytes.end(), 20, 0x41);
    cases.push_back(std::move(c));
  }
  {
    // More than a block's first reservation: the area grows while it is read into.
    FileCase c{"long notes", kFileKindQ73, {}};
    for (int i = 0; i < 60; ++i) {
      // At most 60059 bytes of notes, which still fits the 16-bit lengths of an image.
      Append(&c.bytes, Image("long" + std::to_string(i), std::string(60000 + i, 'N')));
      AppendContacts(&c.bytes, 30, 12 + i);
    }
    cases.push_back(std::move(c));
  }
  {
    FileCase c{"older layout", kFileKindQ72, {}};
    for (int i = 0; i < 2000; ++i) {
      Append(&c.bytes, OlderImage(std::string(static_cast<std::size_t>(i % 200), 'o'),
                                  i % 3 == 0 ? std::string(static_cast<std::size_t>(i % 700), 'q')
                                             : ""));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// What other users do to the store while a book loads.
enum class Meddling { None, BetweenRuns, WithinRuns };

// What one read call reported. The defaulted comparison takes in consumed and error too, so
// failing reads must match as closely as good ones.
struct Step {
  RecordId id;
  std::uint32_t consumed;
  StoreError error;
  bool operator==(const Step&) const = default;
};

// What a load leaves to compare; images[i] is the image of record chain[i].
struct Outcome {
  std::vector<Step> steps;
  std::vector<RecordId> chain;
  std::vector<Bytes> images;
};

class FileRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fields_.SetDefaults();
    // With the clock fixed, a time stamped into a record during one load cannot differ from that
    // in the load it is compared with.
    platform::SetClockForTesting(platform::MakeLocalDateTime(2000, 1, 2, 3, 4, 5));
    char pattern[] = "/tmp/corvella-file-records-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    platform::ResetClockForTesting();
    std::filesystem::remove_all(folder_);
  }

  std::string WriteFile(const Bytes& bytes) {
    const std::string path = folder_ + "/book";
    // Loads within a test reuse this path; without O_TRUNC a shorter file would keep the tail of a
    // longer one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return path;
  }

  // Deletes before it adds, so the store sees both a freed record and a new one while file records
  // are still arriving.
  void Meddle(RecordStore& store) {
    store.DeleteRecord(store.Head());
    auto buffer = NewRecordBuffer();
    SetBufferField(buffer.get(), 0, "added meanwhile");
    store.AddRecord(buffer.get());
  }

  // Loads the file in runs of batch records, straight into the blocks or
  // through a byte reader over the same bytes.
  Outcome Load(const FileCase& file, int batch, Meddling meddling, bool direct) {
    RecordStore store(&fields_);
    Outcome out;
    MemoryByteReader memory(file.bytes.data(), file.bytes.size());
    const std::string path = WriteFile(file.bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FileByteReader reader(fd, 1000);
    bool more = true;
    for (int run = 0; more; ++run) {
      if (direct) store.BeginFileRecords(reader, batch);
      for (int i = 0; i < batch && more; ++i) {
        // Zeroed, so a value the call leaves alone compares equal in both loads.
        Step step{};
        step.id = direct ? store.ReadFileRecord(file.kind, &step.consumed, &step.error)
                         : store.ReadStoredRecord(file.kind, memory, &step.consumed, &step.error);
        out.steps.push_back(step);
        // An id of 0 ends the load unless the image was merely bad, in which case the next record
        // is tried. The ending step is recorded as well, so an empty file still gives one step.
        more = step.id != 0 || step.error == StoreError::BadImage;
        // Falls after the fifth, tenth and so on record of a run, while the run is open. A run of
        // 7 meets it once, a run of 1 never.
        if (meddling == Meddling::WithinRuns && i % 5 == 4) Meddle(store);
      }
      if (direct) store.EndFileRecords();
      // After the second, fifth and eighth run and so on, when EndFileRecords has already closed
      // the run.
      if (meddling == Meddling::BetweenRuns && run % 3 == 1) Meddle(store);
    }
    ::close(fd);
    for (RecordId id = store.Head(); store.RecordExists(id);
         id = ImageNextId(store.RecordData(id))) {
      out.chain.push_back(id);
      const std::uint8_t* image = store.RecordData(id);
      // The length comes from the image's own header, so bytes the store may keep beyond the data
      // are not compared.
      out.images.emplace_back(image, image + kRecordHeaderSize + ImageDataLength(image));
    }
    // Catches a chain that breaks off early or misses records the store counts.
    EXPECT_EQ(out.chain.size(), store.RecordCount());
    return out;
  }

  // Stores are given a pointer to this, so it lives in the fixture and outlasts them.
  BookFields fields_;
  std::string folder_;
};

TEST_F(FileRecordsTest, GivesWhatReadingThroughAByteReaderGives) {
  for (const FileCase& file : Cases()) {
    for (const int batch : {1, 7, 1024}) {
      for (const Meddling meddling :
           {Meddling::None, Meddling::BetweenRuns, Meddling::WithinRuns}) {
        SCOPED_TRACE(std::string(file.name) + ", runs of " + std::to_string(batch) +
                     ", meddling " + std::to_string(static_cast<int>(meddling)));
        // Each load builds a fresh store and meddles at the same steps, so even the record ids can
        // be compared directly.
        const Outcome expected = Load(file, batch, meddling, false);
        const Outcome got = Load(file, batch, meddling, true);
        // Asserted first because the loop indexes both lists by the same i.
        ASSERT_EQ(got.steps.size(), expected.steps.size());
        for (std::size_t i = 0; i < got.steps.size(); ++i) {
          ASSERT_EQ(got.steps[i], expected.steps[i]) << "record " << i;
        }
        EXPECT_EQ(got.chain, expected.chain);
        ASSERT_EQ(got.images.size(), expected.images.size());
        for (std::size_t i = 0; i < got.images.size(); ++i) {
          ASSERT_EQ(got.images[i], expected.images[i]) << "record " << got.chain[i];
        }
      }
    }
  }
}

// A file that fails while it is read gives up the records read whole before
// the failure and then reports it.
TEST_F(FileRecordsTest, ReadFailureEndsTheRecords) {
  // A folder opened for reading fails every read().
  const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  RecordStore store(&fields_);
  FileByteReader reader(fd);
  store.BeginFileRecords(reader, 16);
  // Starts at a value other than 0, so the check below shows that the failing call itself wrote
  // the count.
  std::uint32_t consumed = 7;
  StoreError error = StoreError::None;
  EXPECT_EQ(store.ReadFileRecord(kFileKindQ73, &consumed, &error), 0);
  store.EndFileRecords();
  ::close(fd);
  // The failure must not pass for an ordinary end of the file.
  EXPECT_EQ(error, StoreError::ReadFailed);
  EXPECT_EQ(consumed, 0u);
  EXPECT_EQ(store.RecordCount(), 0u);
}

}  // namespace
}  // namespace books
