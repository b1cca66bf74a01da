/*
 * Turns library requests into calls on the server view and converts the answers to the library's
 * own structures. The calls travel as lambdas that fill locals of the requesting method, which
 * reads them once Send returns. If Send fails, a method that owes an answer gives zero, false or
 * -1. The bytes of a search take a second path, through the per-client store.
 */
#include "qxserver/ViewHost.h"

#include "network/ServerViewLink.h"
#include "qxserver/StoreSearchResults.h"

namespace qxserver {

std::int32_t ViewHost::ListFiles() {
  int count = 0;
  if (!link_->Send([&](network::ServerRequests& view) { count = view.ListFiles(client_); }))
    return 0;
  return count;
}

// Both a failed Send and a view that does not find book n give false, and info is written only on
// success.
bool ViewHost::GetFileInfo(std::int32_t n, network::ServerFileInfo* info) {
  network::ServerBookInfo book;
  bool found = false;
  if (!link_->Send(
          [&](network::ServerRequests& view) { found = view.GetFileInfo(client_, n, book); }) ||
      !found)
    return false;
  info->number = book.recordCount;
  info->SetTitle(book.title);
  return true;
}

bool ViewHost::GetFileFields(std::int32_t n, network::ServerFieldList* fields) {
  network::ServerBookFields book;
  bool found = false;
  if (!link_->Send(
          [&](network::ServerRequests& view) { found = view.GetFileFields(client_, n, book); }) ||
      !found)
    return false;
  for (int k = 0; k < network::kServerFieldCount; ++k) {
    fields->fields[static_cast<std::size_t>(k)].flags = book.flags[static_cast<std::size_t>(k)];
    fields->SetName(k, book.names[static_cast<std::size_t>(k)]);
  }
  return true;
}

std::int32_t ViewHost::SearchRecords(const network::ServerSearchRequest& request,
                                     std::vector<std::uint8_t>* stream) {
  network::ServerSearchQuery query;
  query.clientNumber = client_;
  query.fileNumber = request.fileNumber;
  query.text = request.Text();
  for (int k = 0; k < network::kServerFieldCount; ++k)
    query.fields[static_cast<std::size_t>(k)] = request.selection[static_cast<std::size_t>(k)];
  std::int32_t matches = 0;
  // Kept apart from matches, so that a refused search returns before anything is taken from the
  // store.
  bool searched = false;
  if (!link_->Send(
          [&](network::ServerRequests& view) { searched = view.SearchRecords(query, matches); }) ||
      !searched)
    return 0;
  // The view handed the stream to the store while it answered.
  std::vector<std::uint8_t> found = TakeSearchResults(client_);
  // A positive count is returned only together with bytes. Otherwise the taken bytes are dropped
  // and the caller's stream stays as it was.
  if (matches <= 0 || found.empty()) return 0;
  *stream = std::move(found);
  return matches;
}

std::int32_t ViewHost::RegisterClient(const std::string& userName) {
  int index = -1;
  if (!link_->Send([&](network::ServerRequests& view) { index = view.RegisterClient(userName); }))
    return -1;
  return index;
}

void ViewHost::RecordsSent(std::int32_t account, std::int32_t records) {
  // The result of Send is ignored, so the notice is simply lost when the link fails.
  link_->Send([&](network::ServerRequests& view) { view.RecordsSent(account, records); });
}

void ViewHost::ForgetClient(std::int32_t clientNumber) {
  link_->Send([&](network::ServerRequests& view) { view.ForgetClient(clientNumber); });
}

void ViewHost::Activity(std::string_view line) {
  link_->AddActivity(std::string(line));
}

}  // namespace qxserver
