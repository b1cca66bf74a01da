#pragma once
// What the server library asks of the copy of the program that serves its
// open books (the server view implements it over its open documents; tests
// use a small in-memory host). One request per call, numbered as the view's
// requests are:
//
//   ListFiles      (101) refresh the list of open books, return how many
//   GetFileInfo    (102) title and record count of book n of that list
//   GetFileFields  (103) flags and names of book n's 30 fields
//   SearchRecords  (104) search book n, hand back the matching stream
//   RegisterClient (105) the account of a user name, made when new
//   RecordsSent    (106) a delivery to an account is complete
//   ForgetClient         a session has gone: forget what it listed
//
// The library calls the host from its server threads, never two calls at
// once (it holds its own lock around each), and only after it has checked
// what the client sent: n is within the count of the last ListFiles, the
// search text ends within its 255 characters, the user name is cut to its
// 49 characters. The host checks n once more against its own list, because
// a book may have closed since. A host that forwards the calls to the user
// interface thread must let a call fail rather than wait for that thread
// while the thread itself is stopping the server.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/ServerRpcTypes.h"

namespace network {

class ServerHost {
 public:
  virtual ~ServerHost() = default;

  virtual std::int32_t ListFiles() = 0;
  // info->number holds n on the way in; fills the title (SetTitle) and sets
  // number to the book's record count. False when n names no book now.
  virtual bool GetFileInfo(std::int32_t n, ServerFileInfo* info) = 0;
  // Fills fields->fields[k] (flags and SetName) for k = 0..29. False when n
  // names no book now.
  virtual bool GetFileFields(std::int32_t n, ServerFieldList* fields) = 0;
  // Searches book request.fileNumber for request.Text() in the fields whose
  // selection entry is non-zero; appends the matching stored records (each
  // header and data) back to back in chain order to stream and returns how
  // many there are (0 when n names no book now).
  virtual std::int32_t SearchRecords(const ServerSearchRequest& request,
                                     std::vector<std::uint8_t>* stream) = 0;
  // The index of the account named userName exactly (case counts), appended
  // when there is none; -1 when the user gets none (the server holds as many
  // accounts as it takes, or the view has gone), and then no session opens.
  virtual std::int32_t RegisterClient(const std::string& userName) = 0;
  // records were delivered to the account (an index outside changes nothing).
  virtual void RecordsSent(std::int32_t account, std::int32_t records) = 0;
  // The library has forgotten the session of clientNumber: nothing kept for
  // that client is needed any more.
  virtual void ForgetClient(std::int32_t clientNumber) { (void)clientNumber; }
  // A line for the activity list; the default shows nothing.
  virtual void Activity(std::string_view line) { (void)line; }
};

}  // namespace network
