/*
 * Checks how records are copied from one book to another through a clipboard block, and as plain
 * text. A block is built from the source store, checked as a whole and then pasted by a worker
 * thread of the target book, which queues its window updates for the user-interface thread. The
 * tests stand in for that thread: they join the worker and then run the queued calls by hand. The
 * rest covers refused blocks, the question asked for large pastes, and a book or view that goes
 * away while a paste is under way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "books/ClipboardRecordBlock.h"
#include "books/IndexRows.h"
#include "books/RecordPaste.h"
#include "books/RecordingBookWindow.h"
#include "platform/ManualCommandBus.h"
#include "platform/RecordingMessageBoxService.h"
#include "resources/StringTable.h"

namespace books {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Status = RecordingBookWindow::Status;

constexpr int kLast = 3;  // index column 1 of a new book
constexpr int kLastUpdate = 27;

// The id has to belong to a record in the store, because the header is read without a check. The
// stored data length gives the end of the copy.
Bytes ImageOf(const RecordStore& store, RecordId id) {
  const std::uint8_t* image = store.RecordData(id);
  return Bytes(image, image + kRecordHeaderSize + ImageDataLength(image));
}

// The images of a store's chain from its head, next ids cleared.
std::vector<Bytes> ChainImages(const RecordStore& store) {
  std::vector<Bytes> images;
  for (RecordId id = store.Head(); id != 0; id = ImageNextId(store.RecordData(id))) {
    images.push_back(ImageOf(store, id));
    // The next id depends on the store a record lies in. Clearing it lets images from two stores
    // be compared byte by byte.
    SetImageNextId(images.back().data(), 0);
  }
  return images;
}

// A block built by hand: count, 12 zero bytes, the images, 88 zero bytes.
Bytes BlockOf(std::int32_t count, const std::vector<Bytes>& images) {
  Bytes block(kClipboardBlockHeadSize, 0);
  StoreI32(block.data(), count);
  for (const Bytes& image : images) block.insert(block.end(), image.begin(), image.end());
  block.insert(block.end(), kClipboardBlockTrailSize, 0);
  return block;
}

// A stored image of one record with the given last name and links.
Bytes ImageWith(const std::string& last, const std::vector<std::string>& links = {}) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), kLast, last);
  for (const std::string& link : links) AddBufferLink(buffer.get(), link);
  const std::uint32_t n = RecordBufferLength(buffer.get());
  // The buffer's length counts the data alone, so the header is added to it.
  Bytes image(kRecordHeaderSize + n, 0);
  SetImageDataLength(image.data(), static_cast<std::uint16_t>(n));
  PackRecord(buffer.get(), image.data());
  return image;
}

// Sets up two new books, each with a window that records what it is told, and replaces the command
// bus and the message boxes with versions the test controls. Add and Block take the store's lock
// themselves, so a test must not hold it when calling them.
class RecordClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetCommandBus(&bus_);
    platform::SetMessageBoxService(&boxes_);
    source_.InitNewBook(&sourceWindow_);
    target_.InitNewBook(&targetWindow_);
  }
  void TearDown() override {
    // The workers end before the bus and the message boxes are taken away, since a running paste
    // may still use them.
    target_.StopWorkers();
    source_.StopWorkers();
    platform::SetMessageBoxService(nullptr);
    platform::SetCommandBus(nullptr);
  }

  RecordId Add(CBookFile& book, const std::string& last, const std::string& first = {},
               const std::string& notes = {}) {
    auto buffer = NewRecordBuffer();
    SetBufferField(buffer.get(), kLast, last);
    SetBufferField(buffer.get(), 1, first);
    SetBufferField(buffer.get(), kNotesField, notes);
    std::unique_lock lock(book.Store().Mutex());
    return book.Store().AddRecord(buffer.get());
  }
  Bytes Block(const std::vector<RecordId>& ids) {
    // Building a block only reads the store, so a shared lock is enough; Add takes the exclusive
    // one.
    std::shared_lock lock(source_.Store().Mutex());
    return BuildClipboardBlock(source_.Store(), ids);
  }
  // Pastes into the target book and runs the UI thread until the paste ended.
  bool PasteAndWait(RecordPaste& paste, Bytes block) {
    const bool started = paste.Paste(target_, std::move(block), [this] { ++finished_; });
    // The join comes first, so that all the worker has queued is there when the bus runs. The
    // other way round, calls queued late would stay behind and the end steps would be missing.
    target_.Workers().JoinAll();
    bus_.RunPending();
    return started;
  }

  platform::ManualCommandBus bus_;
  platform::RecordingMessageBoxService boxes_;
  RecordingBookWindow sourceWindow_;
  RecordingBookWindow targetWindow_;
  CBookFile source_;
  CBookFile target_;
  int modified_ = 0;
  int finished_ = 0;
};

TEST_F(RecordClipboardTest, BlockHoldsCountZerosAndImagesInRowOrder) {
  const RecordId a = Add(source_, "Adams", "Ann", std::string(300, 'n'));
  const RecordId b = Add(source_, "Baker");
  const RecordId c = Add(source_, "Cole", "Cy");
  const std::vector<RecordId> rows = {c, a, b};
  const Bytes block = Block(rows);

  std::size_t images = 0;
  for (const RecordId id : rows) images += ImageOf(source_.Store(), id).size();
  // 104 is the 16-byte head plus the 88 bytes behind the images.
  ASSERT_EQ(block.size(), 104 + images);
  EXPECT_EQ(LoadI32(block.data()), 3);
  EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 16), Bytes(12, 0));
  std::size_t at = 16;
  for (const RecordId id : rows) {
    const Bytes image = ImageOf(source_.Store(), id);  // next id as in the source
    EXPECT_EQ(Bytes(block.begin() + at, block.begin() + at + image.size()), image);
    at += image.size();
  }
  EXPECT_EQ(Bytes(block.begin() + at, block.end()), Bytes(88, 0));

  // An id whose record is gone is left out, and the count says so.
  const Bytes partial = Block({a, 999});
  EXPECT_EQ(LoadI32(partial.data()), 1);
  EXPECT_EQ(partial.size(), 104 + ImageOf(source_.Store(), a).size());
  // Without ids the block still has its head and its trailer, with a count of 0.
  EXPECT_EQ(Block({}), Bytes(104, 0));
}

TEST_F(RecordClipboardTest, TextHoldsTheNonEmptyFieldsAndTheFirstLink) {
  auto buffer = NewRecordBuffer();
  EXPECT_EQ(ClipboardRecordText(*buffer), "");
  SetBufferField(buffer.get(), 1, "Ann");
  SetBufferField(buffer.get(), kLast, "Adams");
  SetBufferField(buffer.get(), 27, "01/02/100 - 03:04:05");
  SetBufferField(buffer.get(), kNotesField, "line 1\r\nline 2");
  AddBufferLink(buffer.get(), "/home/ann/a.txt");
  AddBufferLink(buffer.get(), "/home/ann/b.txt");
  // The texts come in field order, each with a line feed behind it, and empty fields leave no
  // blank line. The line break inside the notes stays as it was. Of the two links only a.txt
  // appears.
  EXPECT_EQ(ClipboardRecordText(*buffer),
            "Ann\nAdams\n01/02/100 - 03:04:05\nline 1\r\nline 2\n/home/ann/a.txt\n");
}

TEST_F(RecordClipboardTest, QuestionOnlyAboveFiveThousandRecords) {
  // 5000 is still within the limit: no box is shown and the answer is that the rows are loaded.
  EXPECT_FALSE(AskBypassPasteIndex(7, 5000));
  EXPECT_EQ(boxes_.Count(), 0u);

  boxes_.QueueAnswer(platform::IDYES);
  EXPECT_TRUE(AskBypassPasteIndex(7, 5001));
  ASSERT_EQ(boxes_.Count(), 1u);
  const platform::MessageBoxRequest box = *boxes_.Last();
  EXPECT_EQ(box.owner, 7u);
  EXPECT_EQ(box.caption, "Warning");
  EXPECT_EQ(box.icon, platform::MessageIcon::Question);
  EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(box.text,
            "Because of the large number(5001) of records found on the Clipboard\ndo you want to "
            "bypass loading the index ?\n\nThis will still load the file, but to view the "
            "records in the records\nyou will have to perform a search to load them into the "
            "viewable list");
  boxes_.QueueAnswer(platform::IDNO);
  EXPECT_FALSE(AskBypassPasteIndex(7, 5001));
}

TEST_F(RecordClipboardTest, PasteIntoSecondBookPutsRecordsAtTheHeadWithRowsInPlace) {
  IndexRows targetRows;
  // Add changes only the store, so the rows of the old records are entered by hand. The pasted
  // rows are merged into them further down.
  targetRows.InsertMany({{"Brown", Add(target_, "Brown")}, {"Young", Add(target_, "Young")}});
  const RecordId oldHead = target_.Store().Head();
  const RecordId z = Add(source_, "Zoe");
  const RecordId a = Add(source_, "Adams", "Ann");
  const RecordId m = Add(source_, "Miller");
  const Bytes block = Block({z, a, m});
  std::vector<Bytes> sourceImages = {ImageOf(source_.Store(), z), ImageOf(source_.Store(), a),
                                     ImageOf(source_.Store(), m)};
  for (Bytes& image : sourceImages) SetImageNextId(image.data(), 0);

  RecordPaste paste(&targetWindow_, [this] { ++modified_; });
  ASSERT_TRUE(PasteAndWait(paste, block));

  // Head of the chain in reverse block order, ahead of the old records, the
  // images unchanged (their Last Update stamps too).
  const std::vector<Bytes> chain = ChainImages(target_.Store());
  ASSERT_EQ(chain.size(), 5u);
  // The block holds Zoe, Adams, Miller. Each pasted record becomes the new head, so the last one,
  // Miller, is first in the chain.
  EXPECT_EQ(chain[0], sourceImages[2]);
  EXPECT_EQ(chain[1], sourceImages[1]);
  EXPECT_EQ(chain[2], sourceImages[0]);
  RecordId id = target_.Store().Head();
  // Three steps pass the three pasted records and must arrive at the record that was the head
  // before.
  for (int i = 0; i < 3; ++i) id = ImageNextId(target_.Store().RecordData(id));
  EXPECT_EQ(id, oldHead);
  EXPECT_FALSE(target_.Store().FieldText(target_.Store().Head(), kLastUpdate).empty());

  // Rows with the column-1 text and the new ids, taking their sorted places.
  const std::vector<IndexRow> rows = targetWindow_.Rows();
  ASSERT_EQ(rows.size(), 3u);
  // The row ids have to be those of the target store. An id taken over from the source book would
  // find another record here, or none.
  for (const IndexRow& row : rows) {
    EXPECT_EQ(target_.Store().FieldText(row.id, kLast), row.text);
  }
  targetRows.InsertMany(rows);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < targetRows.size(); ++i) texts.push_back(targetRows[i].text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Adams", "Brown", "Miller", "Young", "Zoe"}));

  // The end steps.
  EXPECT_EQ(targetWindow_.Captions(), (std::vector<std::string>{"Book.ZQ - pasting", "Book.ZQ"}));
  EXPECT_EQ(targetWindow_.StatusTexts(), (std::vector<Status>{{StringId::kRecordsPasted, 3}}));
  EXPECT_EQ(targetWindow_.ExpectedRows(), 3u);
  EXPECT_EQ(targetWindow_.ProgressRange(), 3u);
  EXPECT_EQ(targetWindow_.ProgressPosition(), 3u);
  EXPECT_TRUE(targetWindow_.ProgressHidden());
  EXPECT_TRUE(targetWindow_.RedrawOn());
  // Marked as it starts, and again as it ends: a save in between had not
  // seen every record.
  EXPECT_EQ(modified_, 2);
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(RecordClipboardTest, AboveFiveThousandTheAnswerDecidesTheRows) {
  const Bytes image = ImageWith("Same");
  const Bytes block = BlockOf(5001, std::vector<Bytes>(5001, image));
  for (const int answer : {platform::IDYES, platform::IDNO}) {
    // A new book for each answer lets the counts start at zero.
    CBookFile book;
    RecordingBookWindow window;
    book.InitNewBook(&window);
    RecordPaste paste(&window, nullptr);
    boxes_.QueueAnswer(answer);
    ASSERT_TRUE(paste.Paste(book, block));
    book.Workers().JoinAll();
    bus_.RunPending();
    EXPECT_EQ(book.Store().RecordCount(), 5001u);
    // Yes means that the index is bypassed: the 5001 records are in the store either way, but only
    // No gives them rows.
    EXPECT_EQ(window.RowCount(), answer == platform::IDYES ? 0u : 5001u);
    EXPECT_EQ(window.StatusTexts(), (std::vector<Status>{{StringId::kRecordsPasted, 5001}}));
  }
  EXPECT_EQ(boxes_.Count(), 2u);
}

TEST_F(RecordClipboardTest, MalformedBlocksAreRefusedWholeAndChangeNothing) {
  const Bytes good = ImageWith("Good");
  // The long name leaves room for two 38-byte headers even when the second record is cut to 20
  // bytes. With "Good" in its place the images would have 44 + 20 = 64 bytes, less than the 76
  // that two headers need, and the count itself would be too large.
  const Bytes big = ImageWith(std::string(100, 'b'));
  Bytes pastEnd = ImageWith("Past");  // its data runs one byte into the trailer
  SetImageDataLength(pastEnd.data(),
                     static_cast<std::uint16_t>(ImageDataLength(pastEnd.data()) + 1));
  const Bytes longestLink = ImageWith("Link", {std::string(364, 'x')});
  Bytes longLink = longestLink;  // the same with a 365-character link
  // One letter is added and the data length, the links length and the link's own length all grow
  // with it. The image stays consistent in itself, so the limit of 364 characters is the only rule
  // it breaks.
  longLink.push_back('x');
  SetImageDataLength(longLink.data(),
                     static_cast<std::uint16_t>(ImageDataLength(longLink.data()) + 1));
  SetImageLinksLength(longLink.data(),
                      static_cast<std::uint16_t>(ImageLinksLength(longLink.data()) + 1));
  // The link's length lies behind the header, the four letters of "Link" and the two bytes that
  // begin the links area.
  StoreU16(longLink.data() + kRecordHeaderSize + 4 + 2, 365);
  Bytes overflow = ImageWith("Overflow");
  overflow[0] = 200;  // field 0 claims more than the data holds

  // Bad records are numbered from 1, as in the message; 0 means that the block failed as a whole.
  const struct {
    const char* name;
    Bytes block;
    ClipboardBlockError error;
    std::int32_t badRecord;
    const char* reason;
  } cases[] = {
      {"short", Bytes(103, 0), ClipboardBlockError::Short, 0, "too short (103 bytes)"},
      {"count too large", BlockOf(3, {good, good}), ClipboardBlockError::BadCount, 0,
       "claims 3 records"},
      {"negative count", BlockOf(-1, {good}), ClipboardBlockError::BadCount, 0, "claims -1"},
      {"header cut off", BlockOf(2, {big, Bytes(20, 0)}), ClipboardBlockError::BadRecord, 2,
       "Record 2 on the clipboard is cut off"},
      {"data length past the end", BlockOf(2, {good, pastEnd}), ClipboardBlockError::BadRecord, 2,
       "Record 2 on the clipboard runs past the end"},
      {"link over 364 characters", BlockOf(2, {longestLink, longLink}),
       ClipboardBlockError::BadRecord, 2, "link longer than 364"},
      {"fields overflow", BlockOf(1, {overflow}), ClipboardBlockError::BadRecord, 1, "do not fit"},
  };
  const RecordId kept = Add(target_, "Kept");
  RecordPaste paste(&targetWindow_, [this] { ++modified_; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipboardBlockCheck check = CheckClipboardBlock(c.block.data(), c.block.size());
    EXPECT_EQ(check.error, c.error);
    EXPECT_EQ(check.badRecord, c.badRecord);
    // No offsets are given for a refused block, not even for the good records before the bad one,
    // so there is nothing a caller could paste in part.
    EXPECT_TRUE(check.offsets.empty());

    boxes_.Clear();
    EXPECT_FALSE(PasteAndWait(paste, c.block));
    ASSERT_EQ(boxes_.Count(), 1u);
    const platform::MessageBoxRequest box = *boxes_.Last();
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the heading.
    EXPECT_EQ(box.text.rfind("Error pasting records into file.\n", 0), 0u) << box.text;
    EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
    EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    EXPECT_EQ(box.owner, targetWindow_.ViewHandle());
    // In several cases the first record is good. The count stays at 1 because the whole block is
    // checked before anything is stored.
    EXPECT_EQ(target_.Store().RecordCount(), 1u);
    EXPECT_EQ(target_.Store().Head(), kept);
  }
  EXPECT_TRUE(targetWindow_.Captions().empty());
  EXPECT_TRUE(targetWindow_.StatusTexts().empty());
  EXPECT_EQ(targetWindow_.RowCount(), 0u);
  EXPECT_EQ(modified_, 0);

  // At the limits: the longest link, and images that end at the trailer.
  const Bytes limits = BlockOf(2, {longestLink, good});
  const ClipboardBlockCheck check = CheckClipboardBlock(limits.data(), limits.size());
  EXPECT_TRUE(check.Ok());
  // The first image follows the 16-byte head, and the second begins where the first ends.
  EXPECT_EQ(check.offsets, (std::vector<std::size_t>{16, 16 + longestLink.size()}));
}

TEST_F(RecordClipboardTest, RefusedRecordLeavesNoSlotInUse) {
  RecordStore& store = target_.Store();
  const RecordId kept = Add(target_, "Kept");
  Bytes bad = ImageWith("Bad", {"a"});
  // The three letters of "Bad" come first in the data, so this byte is the number of links. It now
  // claims nine where there is one.
  bad[kRecordHeaderSize + 3] = 9;  // the links area's count no longer fits
  std::vector<IndexRow> rows;
  // PasteRecord is called here without the worker, so the test takes the store's lock itself.
  std::unique_lock lock(store.Mutex());
  EXPECT_EQ(PasteRecord(store, bad.data(), bad.size(), kLast, &rows), 0);
  EXPECT_EQ(store.RecordCount(), 1u);
  EXPECT_EQ(store.Head(), kept);
  EXPECT_TRUE(rows.empty());
  // The next record takes the slot a leaked one would have held.
  const Bytes good = ImageWith("Good");
  // Ids are given out in sequence. A slot lost to the refused record would push this one to kept +
  // 2.
  EXPECT_EQ(PasteRecord(store, good.data(), good.size(), kLast, &rows), kept + 1);
  EXPECT_EQ(rows, (std::vector<IndexRow>{{"Good", kept + 1}}));
}

TEST_F(RecordClipboardTest, ClosingTheBookStopsAndJoinsThePaste) {
  const Bytes image = ImageWith("Many");
  // The block is made this large so that the paste has plenty left to do when the book is closed.
  const Bytes block = BlockOf(200000, std::vector<Bytes>(200000, image));
  // With No the paste would load rows, so finding none below shows that the queued row updates
  // were dropped and not merely bypassed.
  boxes_.SetDefaultAnswer(platform::IDNO);
  // The book is on the heap so that it can be destroyed in the middle of the paste, while the
  // window and the paste object live on.
  auto book = std::make_unique<CBookFile>();
  RecordingBookWindow window;
  book->InitNewBook(&window);
  RecordPaste paste(&window, [this] { ++modified_; });
  ASSERT_TRUE(paste.Paste(*book, block, [this] { ++finished_; }));
  EXPECT_EQ(modified_, 1);  // at once: closing now asks to save
  book.reset();             // stops and joins the worker before the store goes
  // What the paste had queued finds nothing to do, and it never finished:
  // the block stays on the clipboard.
  bus_.RunPending();
  EXPECT_EQ(window.RowCount(), 0u);
  EXPECT_TRUE(window.StatusTexts().empty());
  EXPECT_EQ(modified_, 1);
  EXPECT_EQ(finished_, 0);
}

TEST_F(RecordClipboardTest, CallsQueuedForAViewThatHasGoneDoNothing) {
  const Bytes block = Block({Add(source_, "One"), Add(source_, "Two")});
  RecordingBookWindow window;
  {
    RecordPaste paste(&window, [this] { ++modified_; });
    ASSERT_TRUE(paste.Paste(target_, block));
    // The worker has ended and its calls are queued when the paste object is destroyed. Those
    // calls run afterwards and must notice that it has gone.
    target_.Workers().JoinAll();
  }
  bus_.RunPending();
  EXPECT_EQ(target_.Store().RecordCount(), 2u);  // the book has them
  EXPECT_EQ(window.RowCount(), 0u);
  // The second mark, set when a paste ends, belongs to the queued calls and is dropped with them.
  EXPECT_EQ(modified_, 1);  // marked as it started
}

}  // namespace
}  // namespace books
