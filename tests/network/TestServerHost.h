#pragma once
// A server host over books held in memory, for the tests and the test
// server program: each book a title, the default fields and a record store.
// It counts the requests it serves, so tests can see what reached it.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "network/ServerHost.h"
#include "tests/support/TestBooks.h"

namespace network_test {

struct TestBook {
  std::string title;
  books::BookFields fields;
  std::unique_ptr<books::RecordStore> store;
};

class TestServerHost : public network::ServerHost {
 public:
  // Adds a book with the default fields holding records (added in order, so
  // the last one heads the chain).
  void AddBook(const std::string& title, const std::vector<test_books::TestRecord>& records);
  // A book whose result stream is exactly `bytes` long for any search:
  // records padded through their notes to fill it.
  void AddBookOfStreamSize(const std::string& title, std::size_t bytes);

  std::int32_t ListFiles() override;
  bool GetFileInfo(std::int32_t n, network::ServerFileInfo* info) override;
  bool GetFileFields(std::int32_t n, network::ServerFieldList* fields) override;
  std::int32_t SearchRecords(const network::ServerSearchRequest& request,
                             std::vector<std::uint8_t>* stream) override;
  std::int32_t RegisterClient(const std::string& userName) override;
  void RecordsSent(std::int32_t account, std::int32_t records) override;
  void ForgetClient(std::int32_t clientNumber) override { forgotten.push_back(clientNumber); }

  std::vector<std::string> accounts;
  std::vector<std::int32_t> retrieved;  // per account
  // New users beyond this many get no account (RegisterClient is -1).
  std::size_t accountLimit = std::numeric_limits<std::size_t>::max();
  int searches = 0;
  std::string lastSearchText;
  std::vector<std::int32_t> forgotten;

 private:
  std::vector<TestBook> books_;
};

}  // namespace network_test
