#pragma once
// The seven procedures of the server interface as the server implements
// them (the server dispatch unmarshals each request and calls these). Every
// procedure returns a 32-bit signed result; throwing platform::rpc::RpcFault
// answers the client with that fault instead.

#include <cstdint>
#include <string>

#include "network/ServerRpcTypes.h"

namespace network {

class ServerProcedures {
 public:
  virtual ~ServerProcedures() = default;
  virtual std::int32_t RpcPing(std::int32_t value) = 0;
  // sessionId is in and out: the client sends 0 and keeps what comes back.
  virtual std::int32_t RpcOpenSession(std::int32_t* sessionId, const std::string& userName,
                                      const std::string& computerName) = 0;
  virtual std::int32_t RpcGetFileCount(std::int32_t clientNumber) = 0;
  virtual std::int32_t RpcGetFileInfo(std::int32_t clientNumber, ServerFileInfo* info) = 0;
  virtual std::int32_t RpcGetFileFields(std::int32_t clientNumber, ServerFieldList* fields) = 0;
  virtual std::int32_t RpcSearchRecords(ServerSearchRequest* request) = 0;
  virtual std::int32_t RpcGetRecordBlock(std::int32_t clientNumber, ServerRecordBlock* block) = 0;
};

}  // namespace network
