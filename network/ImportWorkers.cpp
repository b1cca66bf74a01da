/*
 * Each worker here is a short chain of calls on the client thread whose later steps depend on the
 * earlier answers. The file count sizes the list request, and the byte total of a search sizes its
 * retrieval. Status is tested before the rest of an answer is used, because a timed-out call comes
 * back with default contents. A failure ends the worker with an error box, except a failed ping,
 * which leads to a new connect.
 */
#include "network/ImportWorkers.h"

#include <cstdio>
#include <mutex>

namespace network {
namespace {

using platform::MessageIcon;

void Error(ImportPageWindow& page, std::string text, std::string caption = {}) {
  page.ShowBox(std::move(text), std::move(caption), MessageIcon::Error);
}

}  // namespace

void ConnectServerThread(RpcClientThread& client, ImportPageWindow& page,
                         const std::string& serverName) {
  if (client.HasSessionWithServer()) {
    if (client.CallRpcThread(WM_RPC_PING, client.Timeouts().ping).status == 0) {
      client.ClearSession();
    }
    // The id is read again because the session may be gone by now, cleared just above or by the
    // client thread during the ping.
    if (client.SessionId() != 0) {
      page.EnableListFiles(true);
      page.ListFiles();
      return;
    }
  }
  const bool ok = client.CallRpcThread(WM_RPC_CONNECT, client.Timeouts().connect).status != 0;
  if (!ok) Error(page, "Error locating Corvella server on " + serverName);
  // This also turns the button off after a failed connect.
  page.EnableListFiles(ok);
  if (ok) page.ListFiles();
}

void ListServerFilesThread(RpcClientThread& client, ImportPageWindow& page) {
  const RpcCall count = client.CallRpcThread(WM_RPC_FILE_COUNT, client.Timeouts().fileCount);
  if (count.status == 0) {
    Error(page, "Error connecting to server.");
    return;
  }
  // Zero files is a valid answer with a non-zero status, so it gets its own message.
  if (count.fileCount == 0) {
    Error(page, "No files opened on server.");
    return;
  }
  RpcCall list;
  list.request = WM_RPC_FILE_LIST;
  list.fileCount = count.fileCount;
  list = client.CallRpcThread(std::move(list), client.Timeouts().fileList);
  if (list.status == 0) {
    Error(page, "Error getting file attributes from server.");
    return;
  }
  std::vector<std::string> lines;
  for (const ServerFileInfo& info : list.files) {
    lines.push_back(std::to_string(info.number) + "\t" + info.Title());
  }
  page.ShowFiles(std::move(lines));
}

void GetServerFieldsThread(RpcClientThread& client, ImportPageWindow& page,
                           std::int32_t fileNumber) {
  RpcCall call;
  call.request = WM_RPC_FIELDS;
  call.fields.fileNumber = fileNumber;
  call = client.CallRpcThreadWithData(std::move(call));
  if (call.status == 0) {
    Error(page, "Error connecting to server.");
    return;
  }
  std::vector<std::string> names;
  for (int k = 0; k < kServerFieldCount; ++k) names.push_back(call.fields.Name(k));
  page.ShowFields(std::move(names));
}

void SearchServerThread(RpcClientThread& client, ImportPageWindow& page, std::int32_t fileNumber,
                        const std::array<std::int32_t, kServerFieldCount>& selection,
                        const std::string& text) {
  // The lock spans both calls. With the default time-outs a search ahead of this one can hold it
  // for about 60 seconds, 30 for each call.
  std::lock_guard searching(client.SearchMutex());
  RpcCall search;
  search.request = WM_RPC_SEARCH;
  search.search.fileNumber = fileNumber;
  search.search.selection = selection;
  search.search.SetText(text);
  search = client.CallRpcThreadWithData(std::move(search));
  // A search status has three meanings: -1 for no match, 0 for failure, and a positive number of
  // matches.
  if (search.status == -1) {
    Error(page, "No records match search request.", "Search");
    return;
  }
  if (search.status == 0) {
    Error(page, "Error searching server.", "Retrieve");
    return;
  }
  RpcCall retrieve;
  retrieve.request = WM_RPC_RETRIEVE;
  retrieve.byteTotal = search.search.byteTotal;
  retrieve = client.CallRpcThreadWithData(std::move(retrieve));
  if (retrieve.status == 0) {
    Error(page, "Error retrieving from server.", "Retrieve");
    return;
  }
  // The count comes from the search answer, since a retrieval leaves its own recordCount at 0.
  page.AddRetrieved(std::move(retrieve.stream), search.recordCount);
}

}  // namespace network
