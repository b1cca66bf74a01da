#pragma once
// The verification run of the postal-codes page: every record of a book is
// matched against the postal database; the index is narrowed to the records
// that did not match, and the addresses that could be added go to the add
// dialog. One worker, registered with the book.

#include <array>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "config/RunWindow.h"
#include "postal/PostalDatabase.h"

namespace config {

// One row of the add dialog: the record's City, State, Postal Code and
// Country fields; the record id is its item data.
struct AddressRow {
  std::string city;
  std::string state;
  std::string postalCode;
  std::string country;
  books::RecordId id = 0;

  friend bool operator==(const AddressRow&, const AddressRow&) = default;
};

// What the run does to the verification page. User-interface thread only:
// the worker posts every call.
class VerifyWindow {
 public:
  virtual ~VerifyWindow() = default;
  // The roles without a field (-1): the fields message, modal, then the
  // sheet's field-formats page.
  virtual void ShowMissingRoles(const std::array<std::int32_t, postal::kRoleCount>& roles) = 0;
  // Each row at the top of the add dialog's list, selected.
  virtual void InsertAddRows(std::vector<AddressRow> rows) = 0;
  virtual void ShowAddDialog() = 0;
  // Command 172: the add dialog's window goes.
  virtual void EndAddDialog() = 0;
  // The run is over: "Verify File" works again.
  virtual void RunEnded() = 0;
};

struct VerifyLink {
  VerifyWindow* window = nullptr;
};
using VerifyLinkPtr = std::shared_ptr<VerifyLink>;

inline constexpr unsigned ID_VERIFY_END = 172;

struct VerifyJob {
  books::RecordStore* store = nullptr;
  books::BookFields fields;  // a copy taken when the run started
  const postal::CPostalDatabase* database = nullptr;
  RunLinkPtr index;
  VerifyLinkPtr page;
  platform::WindowHandle boxOwner = 0;
};

struct VerifyOutcome {
  std::uint32_t indexRows = 0;
  std::uint32_t addRows = 0;
  bool missingRoles = false;
  bool failed = false;  // the database could not match (its message was shown)
};

// The outcome box's text and caption; an empty text means no box.
void VerifyOutcomeMessage(const VerifyOutcome& outcome, std::string* text, std::string* caption);

VerifyOutcome VerifyRecordsThread(const VerifyJob& job, std::stop_token stop);

}  // namespace config
