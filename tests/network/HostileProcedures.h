#pragma once
// Procedures that pass every call to the real server library except the
// one a mode makes misbehave, the way a broken or hostile server would:
//
//   huge-count      the file count is 2^31 - 1
//   negative-count  the file count is -5
//   negative-total  a search reports 3 matches and a byte total of -100
//   huge-total      a search reports 3 matches and a byte total of 2^31 - 1
//   endless         every block call answers a full piece of record bytes
//   oversize-piece  every block call claims 20000 bytes
//   bad-images      a search's stream holds images that fail the record check
//                   between good ones
//   long-texts      titles and field names without terminators
//   slow-ping       a ping answers after 1.5 seconds
//   slow-search     a search answers after 1.5 seconds

#include <atomic>
#include <string>

#include "network/ServerProcedures.h"

namespace network_test {

class HostileProcedures : public network::ServerProcedures {
 public:
  HostileProcedures(network::ServerProcedures& inner, std::string mode)
      : inner_(inner), mode_(std::move(mode)) {}

  std::int32_t RpcPing(std::int32_t value) override;
  std::int32_t RpcOpenSession(std::int32_t* sessionId, const std::string& userName,
                              const std::string& computerName) override;
  std::int32_t RpcGetFileCount(std::int32_t clientNumber) override;
  std::int32_t RpcGetFileInfo(std::int32_t clientNumber, network::ServerFileInfo* info) override;
  std::int32_t RpcGetFileFields(std::int32_t clientNumber,
                                network::ServerFieldList* fields) override;
  std::int32_t RpcSearchRecords(network::ServerSearchRequest* request) override;
  std::int32_t RpcGetRecordBlock(std::int32_t clientNumber,
                                 network::ServerRecordBlock* block) override;

  std::atomic<int> blockCalls{0};
  std::atomic<int> pings{0};
  std::atomic<int> sessions{0};

 private:
  network::ServerProcedures& inner_;
  std::string mode_;
  std::string badStream_;
  std::size_t badSent_ = 0;
};

}  // namespace network_test
