#pragma once
// The bulk change's run over one book: in every record in scope, the first
// selected field holding the find text has its first occurrence replaced;
// the record is deleted and added anew, and the index then shows exactly the
// changed records. One worker per book, registered with the book.

#include <array>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "books/BookFile.h"
#include "config/RunWindow.h"
#include "config/SearchRun.h"

namespace config {

enum class ChangeScope { AllRecords, IndexRows, SelectedRows };

struct ChangeOptions {
  std::string findText;
  std::string replacement;
  bool confirm = true;
  ChangeScope scope = ChangeScope::AllRecords;
  FieldTable fields = EmptyFieldTable();
};

struct ChangeJob {
  books::RecordStore* store = nullptr;
  RunLinkPtr link;
  ChangeOptions options;
  int rowField = -1;         // the field of index column 1, -1: none
  int lastUpdateField = -1;  // stamped by every add
  std::array<std::string, books::kFieldCount> fieldNames;
  std::vector<books::RecordId> rows;  // the rows or selected rows in scope
  platform::WindowHandle boxOwner = 0;
};

// How a run ended, for tests and the page.
struct ChangeResult {
  std::uint32_t changed = 0;
  std::uint32_t skipped = 0;  // matched, but the change would not fit
  bool cancelled = false;
};

// The confirmation's text: three lines, the field texts cut so that the whole
// stays within the 400-character box text.
std::string ChangeConfirmText(std::string_view fieldName, std::string_view before,
                              std::string_view after);
inline constexpr std::size_t kMaxConfirmText = 399;

void StartChange(books::CBookFile& book, const RunLinkPtr& link, const ChangeOptions& options);

ChangeResult ChangeRecordsThread(const ChangeJob& job, std::stop_token stop);

}  // namespace config
