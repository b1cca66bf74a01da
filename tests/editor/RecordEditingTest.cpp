// The record window's changes to a book against a real store and index rows.
#include "editor/RecordEditing.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/editor/TestRecordBook.h"

namespace editor_test {
namespace {

using books::RecordId;
using editor::EditStatus;
using editor::LinkCheck;

// GoogleTest builds a new fixture for each test, so no rows, records or flags carry over between
// tests. Add returns just the id and drops the status, so tests about refusals call AddBookRecord
// themselves.
class RecordEditingTest : public ::testing::Test {
 protected:
  std::unique_ptr<books::RecordBuffer> Buffer(const std::string& last) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 3, last);
    return buffer;
  }
  RecordId Add(const std::string& last) {
    auto buffer = Buffer(last);
    return editor::AddBookRecord(book, buffer.get()).id;
  }
  // The text is copied into a string, so a result stays usable after later changes to the store.
  std::string Last(RecordId id) const { return std::string(book.store.FieldText(id, 3)); }

  TestRecordBook book;
};

TEST_F(RecordEditingTest, AddStoresStampsAndInsertsSelectedRowInOrder) {
  const RecordId smith = Add("Smith");
  auto buffer = Buffer("Adams");
  const editor::EditResult added = editor::AddBookRecord(book, buffer.get());
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(book.store.Head(), added.id);
  // Adams was added last but sorts first, which shows that the row goes in at its sorted place and
  // is not appended.
  EXPECT_EQ(book.RowTexts(), (std::vector<std::string>{"Adams", "Smith"}));
  EXPECT_EQ(book.FirstSelectedRecord(), added.id);
  EXPECT_EQ(book.store.RecordCount(), 2u);
  EXPECT_TRUE(book.modified);
  // Two adds have run by now, the one for Smith included, with one redraw of the count each.
  EXPECT_EQ(book.countRedraws, 2);
  // The caller's buffer carries the Last Update stamp the store wrote.
  EXPECT_FALSE(books::BufferFieldText(*buffer, 27).empty());
  EXPECT_EQ(book.store.FieldText(added.id, 27), books::BufferFieldText(*buffer, 27));
  EXPECT_NE(smith, added.id);
}

TEST_F(RecordEditingTest, ReplaceStoresAtHeadAndReplacesTheRowOfTheOldRecord) {
  const RecordId adams = Add("Adams");
  const RecordId smith = Add("Smith");
  const RecordId young = Add("Young");
  book.Select(young);  // the selection is not what Update replaces

  auto buffer = Buffer("Baker");
  const editor::EditResult replaced = editor::ReplaceBookRecord(book, adams, buffer.get());
  ASSERT_TRUE(replaced.ok());
  // The store may hand the old id out again. The check therefore accepts that adams still exists,
  // as long as it no longer reads "Adams".
  EXPECT_FALSE(book.store.RecordExists(adams) && Last(adams) == "Adams");
  EXPECT_EQ(book.store.Head(), replaced.id);
  EXPECT_EQ(Last(replaced.id), "Baker");
  EXPECT_EQ(Last(smith), "Smith");
  EXPECT_EQ(Last(young), "Young");
  EXPECT_EQ(book.store.RecordCount(), 3u);
  EXPECT_EQ(book.RowTexts(), (std::vector<std::string>{"Baker", "Smith", "Young"}));
  // Baker sorts before Smith, so the row is at index 0, and it must carry the new id for later
  // lookups to find the record.
  EXPECT_EQ(book.rows.FindById(replaced.id), 0);
  EXPECT_EQ(book.FirstSelectedRecord(), replaced.id);
}

TEST_F(RecordEditingTest, ReplaceRefusesARecordThatIsGone) {
  const RecordId adams = Add("Adams");
  ASSERT_TRUE(editor::DeleteBookRecord(book, adams).ok());
  // The add and the delete have both set the flag. Clearing it here lets the last check show that
  // a refused replace leaves it alone.
  book.modified = false;
  auto buffer = Buffer("Baker");
  EXPECT_EQ(editor::ReplaceBookRecord(book, adams, buffer.get()).status, EditStatus::NoRecord);
  EXPECT_EQ(book.store.RecordCount(), 0u);
  EXPECT_TRUE(book.rows.empty());
  EXPECT_FALSE(book.modified);
}

TEST_F(RecordEditingTest, DeleteRemovesRecordRowAndRedrawsTheCount) {
  const RecordId adams = Add("Adams");
  const RecordId smith = Add("Smith");
  book.modified = false;
  // The two adds have already redrawn the count, so the delete is measured from this value.
  const int redraws = book.countRedraws;
  ASSERT_TRUE(editor::DeleteBookRecord(book, adams).ok());
  EXPECT_FALSE(book.store.RecordExists(adams));
  EXPECT_EQ(book.store.Head(), smith);
  EXPECT_EQ(book.RowTexts(), (std::vector<std::string>{"Smith"}));
  EXPECT_TRUE(book.modified);
  EXPECT_EQ(book.countRedraws, redraws + 1);
  EXPECT_EQ(editor::DeleteBookRecord(book, adams).status, EditStatus::NoRecord);
}

TEST_F(RecordEditingTest, NotesAreCutSoThatTheRecordFitsItsDataLength) {
  auto buffer = Buffer("");
  // Fields 0 to 26 are filled to 255 characters. Field 27 is left out because the add overwrites
  // it with its stamp.
  for (int k = 0; k < 27; ++k)
    books::SetBufferField(buffer.get(), k, std::string(255, 'a' + k % 20));
  books::SetBufferField(buffer.get(), books::kNotesField, std::string(65535, 'n'));
  ASSERT_TRUE(books::AddBufferLink(buffer.get(), "/home/ada/a.txt"));
  ASSERT_GT(books::RecordBufferLength(buffer.get()), books::kMaxDataLength);

  const editor::EditResult added = editor::AddBookRecord(book, buffer.get());
  ASSERT_TRUE(added.ok());
  const std::uint8_t* image = book.store.RecordData(added.id);
  EXPECT_EQ(books::ImageDataLength(image), books::kMaxDataLength);
  // Field 27 now holds the Last Update stamp.
  const std::size_t stamp = book.store.FieldText(added.id, 27).size();
  // The fields take 27 * 255 = 6885 bytes and the link takes 2 + 2 + 15 = 19. With a 19-character
  // stamp, 65535 - 6885 - 19 - 19 leaves 58612 bytes of notes.
  const std::size_t notes = 65535 - 27 * 255 - stamp - (2 + 2 + 15);
  const std::string_view stored = book.store.FieldText(added.id, books::kNotesField);
  EXPECT_EQ(stored.size(), notes);
  EXPECT_EQ(stored.find_first_not_of('n'), std::string_view::npos);
  auto back = books::NewRecordBuffer();
  ASSERT_EQ(book.store.ReadRecord(added.id, back.get()), 1);
  EXPECT_EQ(books::BufferLinkText(*back, 0), "/home/ada/a.txt");
}

TEST_F(RecordEditingTest, RecordsThatCannotFitAreRefusedWhole) {
  auto buffer = Buffer("Adams");
  for (std::size_t i = 0; i < books::kMaxLinks; ++i)
    books::AddBufferLink(buffer.get(), std::string(300, 'p'));
  // This record has no notes that could be shortened to make room, so the add fails and leaves
  // neither a record nor a row.
  EXPECT_EQ(editor::AddBookRecord(book, buffer.get()).status, EditStatus::TooLong);
  EXPECT_EQ(book.store.RecordCount(), 0u);
  EXPECT_TRUE(book.rows.empty());
}

TEST_F(RecordEditingTest, NewLinkLimits) {
  auto buffer = Buffer("Adams");
  EXPECT_EQ(editor::CheckNewLink(buffer.get(), std::string(364, 'p')), LinkCheck::Ok);
  EXPECT_EQ(editor::CheckNewLink(buffer.get(), std::string(365, 'p')), LinkCheck::TooLong);
  // The notes are 65518 long. 5 + 65518 + 2 + (2 + 8) = 65535 is exactly full, and a ninth link
  // character makes it 65536.
  books::SetBufferField(buffer.get(), books::kNotesField, std::string(65535 - 5 - 2 - 10, 'n'));
  // 5 + notes + 2 spare bytes: one more link of 8 characters fits exactly.
  EXPECT_EQ(editor::CheckNewLink(buffer.get(), std::string(8, 'p')), LinkCheck::Ok);
  EXPECT_EQ(editor::CheckNewLink(buffer.get(), std::string(9, 'p')), LinkCheck::NoRoom);
  books::SetBufferField(buffer.get(), books::kNotesField, "");
  for (std::size_t i = 0; i < books::kMaxLinks; ++i) books::AddBufferLink(buffer.get(), "x");
  // The notes are empty again and "y" is short, so the count of links alone causes this refusal.
  EXPECT_EQ(editor::CheckNewLink(buffer.get(), "y"), LinkCheck::TooMany);
}

TEST_F(RecordEditingTest, RemoveLinkTakesOnlyTheLinkAskedFor) {
  auto buffer = Buffer("Adams");
  for (const char* link : {"A", "B", "C"}) books::AddBufferLink(buffer.get(), link);
  const RecordId id = editor::AddBookRecord(book, buffer.get()).id;
  book.modified = false;
  EXPECT_FALSE(editor::RemoveBookLink(book, id, 3));  // beyond the count: nothing
  EXPECT_FALSE(book.modified);
  ASSERT_TRUE(editor::RemoveBookLink(book, id, 0));
  // The links close up after a removal: index 0 is A the first time and B the second, which leaves
  // C.
  ASSERT_TRUE(editor::RemoveBookLink(book, id, 0));
  EXPECT_TRUE(book.modified);
  auto back = books::NewRecordBuffer();
  ASSERT_EQ(book.store.ReadRecord(id, back.get()), 1);
  ASSERT_EQ(back->linkCount, 1u);
  EXPECT_EQ(books::BufferLinkText(*back, 0), "C");
  // An id without a record gives false, just as an index past the last link does.
  EXPECT_FALSE(editor::RemoveBookLink(book, id + 100, 0));
}

}  // namespace
}  // namespace editor_test
