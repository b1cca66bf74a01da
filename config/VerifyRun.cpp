/*
 * Walks a book's records in batches on a worker thread: it copies the needed fields under the
 * store's shared lock, lets the lock go and matches the copies against the database. Unmatched
 * records are sorted into rows for the add dialog and rows for the index, and posted to the
 * user-interface thread batch by batch. The outcome's counts grow along the way and decide the
 * closing box and whether the add dialog is shown. Each return passes through finish, so the page
 * is told that the run has ended on the early exits too.
 */
#include "config/VerifyRun.h"

#include <mutex>
#include <shared_mutex>

#include "config/FieldMatch.h"
#include "config/WorkerConfirm.h"
#include "postal/AddressQuery.h"
#include "resources/StringTable.h"

namespace config {
namespace {

// Bounds how long the store's lock is held at a stretch and how many rows one posted call carries.
constexpr int kVerifyBatch = 2048;

void PostToPage(const VerifyLinkPtr& link, std::function<void(VerifyWindow&)> call) {
  platform::GetCommandBus().Post([link, call = std::move(call)] {
    // Tested when the call runs, not when it is posted, because the window may go in between. The
    // captured pointer keeps the link itself alive until then.
    if (link->window != nullptr) call(*link->window);
  });
}

// The caller holds the store's lock. The result is a copy because it is used after that lock is
// released; a negative field or a record without data gives an empty text.
std::string FieldText(const books::RecordStore& store, books::RecordId id, int field) {
  if (field < 0) return {};
  const std::uint8_t* image = store.RecordData(id);
  return image == nullptr ? std::string() : std::string(RunFieldText(image, field));
}

}  // namespace

void VerifyOutcomeMessage(const VerifyOutcome& outcome, std::string* text, std::string* caption) {
  const std::string partial(StringText(StringId::kPartialAddresses));
  const std::string unknown(StringText(StringId::kUnknownAddresses));
  text->clear();
  caption->clear();
  // With 3 index rows and 2 add rows both texts appear, one per line. With both counts at 0 the
  // texts stay empty and finish shows no box.
  if (outcome.indexRows > 0 && outcome.addRows > 0) {
    *text = partial + "\n" + unknown;
    *caption = "Addresse's";
  } else if (outcome.indexRows > 0) {
    *text = partial;
    *caption = "Partial Addresse's";
  } else if (outcome.addRows > 0) {
    *text = unknown;
    *caption = "Add Addresse's";
  }
}

VerifyOutcome VerifyRecordsThread(const VerifyJob& job, std::stop_token stop) {
  books::RecordStore& store = *job.store;
  VerifyOutcome outcome;
  postal::PostalQuery roles;
  postal::FindAddressRoles(job.fields, roles);
  const int rowField = job.fields.FieldOfColumn(1);

  // Reads outcome by reference, so the counts must be complete before the call. The early exits
  // come here before ProgressBegin was posted, so the run window gets ProgressEnd without a
  // matching begin.
  auto finish = [&](bool anyAddRows) {
    if (anyAddRows) {
      PostToPage(job.page, [](VerifyWindow& page) { page.ShowAddDialog(); });
    } else {
      PostToPage(job.page, [](VerifyWindow& page) { page.EndAddDialog(); });
    }
    PostToRunWindow(job.index, [](RunWindow& window) {
      window.SetRedraw(true);
      window.ProgressEnd();
    });
    std::string text;
    std::string caption;
    VerifyOutcomeMessage(outcome, &text, &caption);
    // A stopped run shows no box, but the other calls are still posted, so that redrawing is
    // turned on again and the page learns of the end.
    if (!text.empty() && !stop.stop_requested()) {
      platform::MessageBoxRequest box;
      box.owner = job.boxOwner;
      box.text = text;
      box.caption = caption;
      box.icon = platform::MessageIcon::Error;
      TellFromWorker(box);
    }
    PostToPage(job.page, [](VerifyWindow& page) { page.RunEnded(); });
  };

  if (!roles.HasAllRoles()) {
    outcome.missingRoles = true;
    PostToPage(job.page,
               [fields = roles.roleFields](VerifyWindow& page) { page.ShowMissingRoles(fields); });
    finish(false);
    return outcome;
  }
  if (job.database->GetCountryCount() == 0) {
    // The database's own check reports this; it runs on the user-interface
    // thread so that the worker never waits for a box.
    outcome.failed = true;
    // Captures the database pointer alone, as the call may run after this function has returned;
    // the database must outlive it.
    platform::GetCommandBus().Post([database = job.database] {
      postal::PostalQuery query;
      database->MatchAddress(query);
    });
    finish(false);
    return outcome;
  }

  std::uint32_t total = 0;
  {
    std::shared_lock lock(store.Mutex());
    // A snapshot for the progress range: records deleted during the run can leave the final walked
    // count below it.
    total = store.RecordCount();
  }
  PostToRunWindow(job.index, [total](RunWindow& window) {
    window.ProgressBegin(total);
    window.SetRedraw(false);
  });

  struct Pending {
    postal::PostalQuery query;
    AddressRow address;
    std::string rowText;
  };
  std::uint32_t walked = 0;
  bool more = true;
  {
    std::shared_lock lock(store.Mutex());
    // The position follows records that other threads delete while the
    // lock is let go for matching.
    books::ChainCursor cursor(store, store.Head());
    // A stop is seen between batches, so a batch already begun is still matched and posted. 5000
    // records give batches of 2048, 2048 and 904; the last one also finds the end of the chain and
    // clears more.
    while (more && !stop.stop_requested()) {
      std::vector<Pending> batch;
      for (int i = 0; i < kVerifyBatch; ++i) {
        const books::RecordId id = cursor.Position();
        if (!store.RecordExists(id)) {
          more = false;
          break;
        }
        Pending pending;
        // Starts from the roles found once at the top, so the field lookup is not repeated for
        // each record.
        pending.query = roles;
        pending.query.recordId = id;
        const std::string country = FieldText(store, id, roles.roleFields[postal::kRoleCountry]);
        const std::string state = FieldText(store, id, roles.roleFields[postal::kRoleState]);
        const std::string city = FieldText(store, id, roles.roleFields[postal::kRoleCity]);
        const std::string code = FieldText(store, id, roles.roleFields[postal::kRolePostalCode]);
        pending.query.SetCountry(country);
        pending.query.SetState(state);
        pending.query.SetCity(city);
        pending.query.postalNumber = postal::LeadingPostalNumber(code);
        pending.address = {city, state, code, country, id};
        pending.rowText = FieldText(store, id, rowField);
        batch.push_back(std::move(pending));
        // Moves on while the lock is still held, so the cursor already stands on the first record
        // of the next batch when other threads get their turn.
        cursor.Advance();
      }
      // Matching holds the database's lock, not the store's.
      lock.unlock();
      std::vector<AddressRow> addRows;
      std::vector<books::IndexRow> indexRows;
      for (Pending& pending : batch) {
        ++walked;
        const int result = job.database->MatchAddress(pending.query);
        // Ends the run, but the rows sorted before the failure are still counted and posted below.
        if (result == postal::kMatchFailed) {
          outcome.failed = true;
          more = false;
          break;
        }
        if (result == postal::kMatch) continue;  // in the database: on with the next
        // A code-only match whose postal number is 0 goes to the index rows, like the other
        // results that are not a full match.
        if (result == postal::kMatchCodeOnly && pending.query.postalNumber != 0) {
          addRows.push_back(std::move(pending.address));
        } else {
          indexRows.push_back({std::move(pending.rowText), pending.query.recordId});
        }
      }
      // Counted before the vectors are moved into the posted calls, which leaves them without
      // their rows.
      outcome.addRows += static_cast<std::uint32_t>(addRows.size());
      outcome.indexRows += static_cast<std::uint32_t>(indexRows.size());
      if (!addRows.empty()) {
        PostToPage(job.page, [rows = std::move(addRows)](VerifyWindow& page) mutable {
          page.InsertAddRows(std::move(rows));
        });
      }
      // Posted even for a batch without rows, so that the progress moves on. walked is captured by
      // value because the worker goes on counting.
      PostToRunWindow(job.index, [rows = std::move(indexRows), walked](RunWindow& window) mutable {
        if (!rows.empty()) window.InsertRows(std::move(rows));
        window.ProgressStep(walked);
      });
      // Taken again before the loop condition is tested, so the cursor is both used and destroyed
      // under the lock.
      lock.lock();
    }
  }
  finish(outcome.addRows > 0);
  return outcome;
}

}  // namespace config
