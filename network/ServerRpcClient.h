#pragma once
// The client stubs of the server interface over one binding. Each procedure
// marshals its parameters, makes the call and unmarshals the answer, whose
// length must be exactly what the procedure returns; any failure throws
// platform::rpc::RpcException. Texts that come back are terminated.

#include <cstdint>
#include <string_view>

#include "network/ServerRpcTypes.h"
#include "platform/services/RpcClient.h"

namespace network {

class ServerRpcClient {
 public:
  explicit ServerRpcClient(platform::rpc::RpcBinding binding,
                           platform::rpc::RpcClient::Limits limits = {});

  const platform::rpc::RpcBinding& Binding() const { return client_.Binding(); }

  std::int32_t RpcPing(std::int32_t value);
  std::int32_t RpcOpenSession(std::int32_t* sessionId, std::string_view userName,
                              std::string_view computerName);
  std::int32_t RpcGetFileCount(std::int32_t clientNumber);
  std::int32_t RpcGetFileInfo(std::int32_t clientNumber, ServerFileInfo* info);
  std::int32_t RpcGetFileFields(std::int32_t clientNumber, ServerFieldList* fields);
  std::int32_t RpcSearchRecords(ServerSearchRequest* request);
  std::int32_t RpcGetRecordBlock(std::int32_t clientNumber, ServerRecordBlock* block);

 private:
  platform::rpc::RpcClient client_;
};

}  // namespace network
