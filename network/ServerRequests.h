#pragma once
// What the server library asks of the server view, on the view's thread and
// one request at a time: the books open in this copy, their fields, a search
// of one of them, and the accounts of the clients. Books are addressed by
// their position in the list of the client's last ListFiles.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "network/ServerSearchResult.h"

namespace network {

inline constexpr int kRequestFieldCount = 30;

// The request numbers, as the activity list and the tests name them.
enum ServerRequest : int {
  ID_SERVER_LIST_FILES = 101,
  ID_SERVER_FILE_INFO = 102,
  ID_SERVER_FILE_FIELDS = 103,
  ID_SERVER_SEARCH = 104,
  ID_SERVER_REGISTER_CLIENT = 105,
  ID_SERVER_RECORDS_SENT = 106,
};

struct ServerBookInfo {
  std::int32_t recordCount = 0;
  std::string title;  // at most 179 characters
};

struct ServerBookFields {
  std::array<std::uint32_t, kRequestFieldCount> flags{};
  std::array<std::string, kRequestFieldCount> names;  // each at most 19 characters
};

struct ServerSearchQuery {
  std::int32_t clientNumber = 0;
  std::int32_t fileNumber = 0;
  std::string text;
  // Entry k non-zero: search field k.
  std::array<std::int32_t, kRequestFieldCount> fields{};
};

class ServerRequests {
 public:
  virtual ~ServerRequests() = default;

  // 101: refills the client's list of open books; their number.
  virtual int ListFiles(std::int32_t clientNumber) = 0;
  // 102: false for a file number outside the client's list or a book that
  // has closed since.
  virtual bool GetFileInfo(std::int32_t clientNumber, std::int32_t fileNumber,
                           ServerBookInfo& info) = 0;
  // 103: as 102.
  virtual bool GetFileFields(std::int32_t clientNumber, std::int32_t fileNumber,
                             ServerBookFields& fields) = 0;
  // 104: the number of matching records; when there are any, the result
  // has been handed to the library's store for that client. False when the
  // book cannot be searched.
  virtual bool SearchRecords(const ServerSearchQuery& query, std::int32_t& matches) = 0;
  // 105: the index of the user's account, made when there is none.
  virtual int RegisterClient(std::string_view user) = 0;
  // 106: false for an index outside the accounts.
  virtual bool RecordsSent(int accountIndex, std::int32_t count) = 0;
  // The library has forgotten the client's session: its list goes too.
  virtual void ForgetClient(std::int32_t clientNumber) = 0;
};

}  // namespace network
