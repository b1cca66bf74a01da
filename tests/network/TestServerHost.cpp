/*
 * Answers the server library's requests from books in memory and records what it was asked. A file
 * number is a book's position in books_, in order of adding, and is range checked before use. A
 * user's account number likewise indexes both accounts and retrieved, which grow together.
 * Searches go to the books' own search code, so the streams hold real record images.
 */
#include "tests/network/TestServerHost.h"

#include <algorithm>

#include "books/RecordSearch.h"

namespace network_test {

void TestServerHost::AddBook(const std::string& title,
                             const std::vector<test_books::TestRecord>& records) {
  TestBook book;
  book.title = title;
  book.fields.SetDefaults();
  book.store = std::make_unique<books::RecordStore>(&book.fields);
  for (const auto& record : records) {
    const std::string image = test_books::RecordImage(record);
    book.store->InsertRawRecord(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  }
  books_.push_back(std::move(book));
}

void TestServerHost::AddBookOfStreamSize(const std::string& title, std::size_t bytes) {
  // Records of at most 60,000 bytes each; a record's image is its header, 30
  // one-byte lengths (and a notes length of two), the links area and text.
  const std::string probe = test_books::RecordImage({{3, "A"}, {28, ""}});
  // The probe has one character of text, so this is the size of a record without any. An image is
  // then overhead + 1 + the notes' length.
  const std::size_t overhead = probe.size() - 1;
  std::vector<test_books::TestRecord> records;
  std::size_t left = bytes;
  while (left > 0) {
    std::size_t size = std::min<std::size_t>(left, 60000);
    // Keeps the remainder large enough for another record, whose minimum is overhead + 1 bytes.
    // With 60,010 left, taking 60,000 would strand 10 bytes, so this record shrinks by that
    // minimum and leaves 10 + overhead + 1. The total asked for must itself be at least overhead +
    // 1, as the sizes are unsigned.
    if (left - size != 0 && left - size < overhead + 1) size -= overhead + 1;
    records.push_back({{3, "A"}, {28, std::string(size - overhead - 1, 'n')}});
    left -= test_books::RecordImage(records.back()).size();
  }
  AddBook(title, records);
}

std::int32_t TestServerHost::ListFiles() {
  return static_cast<std::int32_t>(books_.size());
}

bool TestServerHost::GetFileInfo(std::int32_t n, network::ServerFileInfo* info) {
  if (n < 0 || n >= ListFiles()) return false;
  const TestBook& book = books_[static_cast<std::size_t>(n)];
  info->SetTitle(book.title);
  info->number = static_cast<std::int32_t>(book.store->RecordCount());
  return true;
}

bool TestServerHost::GetFileFields(std::int32_t n, network::ServerFieldList* fields) {
  if (n < 0 || n >= ListFiles()) return false;
  const TestBook& book = books_[static_cast<std::size_t>(n)];
  for (int k = 0; k < network::kServerFieldCount; ++k) {
    fields->fields[static_cast<std::size_t>(k)].flags = book.fields.defs[k].flags;
    fields->SetName(k, book.fields.defs[k].name);
  }
  return true;
}

std::int32_t TestServerHost::SearchRecords(const network::ServerSearchRequest& request,
                                           std::vector<std::uint8_t>* stream) {
  // Counted before the file number is checked, so searches refused for a bad number show up too.
  ++searches;
  lastSearchText = request.Text();
  if (request.fileNumber < 0 || request.fileNumber >= ListFiles()) return 0;
  std::array<std::uint32_t, books::kFieldCount> selection{};
  for (int k = 0; k < books::kFieldCount; ++k) {
    selection[k] = request.selection[static_cast<std::size_t>(k)] != 0 ? 1 : 0;
  }
  return books::SearchRecords(*books_[static_cast<std::size_t>(request.fileNumber)].store,
                              request.Text(), selection, stream);
}

// A known user gets the same number again even when the limit is reached. With a limit of 1, "ann"
// gets 0, "bob" gets -1 and "ann" still gets 0.
std::int32_t TestServerHost::RegisterClient(const std::string& userName) {
  const auto it = std::find(accounts.begin(), accounts.end(), userName);
  if (it != accounts.end()) return static_cast<std::int32_t>(it - accounts.begin());
  if (accounts.size() >= accountLimit) return -1;
  accounts.push_back(userName);
  retrieved.push_back(0);
  return static_cast<std::int32_t>(accounts.size() - 1);
}

void TestServerHost::RecordsSent(std::int32_t account, std::int32_t records) {
  if (account < 0 || account >= static_cast<std::int32_t>(retrieved.size())) return;
  retrieved[static_cast<std::size_t>(account)] += records;
}

}  // namespace network_test
