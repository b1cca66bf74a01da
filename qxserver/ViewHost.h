#pragma once
// The server library's host inside this program: each request goes through
// the link to the server view, on the view's thread, and fails when the
// view has let go of the link. The procedures tell it which client a
// request comes from, so that each client's books keep their numbers.

#include <atomic>
#include <memory>

#include "network/ServerHost.h"
#include "network/ServerProcedures.h"

namespace network {
class ServerViewLink;
}

namespace qxserver {

class ViewHost : public network::ServerHost {
 public:
  explicit ViewHost(std::shared_ptr<network::ServerViewLink> link) : link_(std::move(link)) {}

  // The client of the requests that follow (the procedures are served one
  // at a time).
  void SetClient(std::int32_t clientNumber) { client_ = clientNumber; }

  std::int32_t ListFiles() override;
  bool GetFileInfo(std::int32_t n, network::ServerFileInfo* info) override;
  bool GetFileFields(std::int32_t n, network::ServerFieldList* fields) override;
  std::int32_t SearchRecords(const network::ServerSearchRequest& request,
                             std::vector<std::uint8_t>* stream) override;
  std::int32_t RegisterClient(const std::string& userName) override;
  void RecordsSent(std::int32_t account, std::int32_t records) override;
  void ForgetClient(std::int32_t clientNumber) override;
  void Activity(std::string_view line) override;

 private:
  std::shared_ptr<network::ServerViewLink> link_;
  std::int32_t client_ = 0;
};

// The procedures of the library, each first naming its client to the host.
class ClientProcedures : public network::ServerProcedures {
 public:
  ClientProcedures(network::ServerProcedures& library, ViewHost& host)
      : library_(library), host_(host) {}

  std::int32_t RpcPing(std::int32_t value) override { return library_.RpcPing(value); }
  std::int32_t RpcOpenSession(std::int32_t* sessionId, const std::string& userName,
                              const std::string& computerName) override {
    return library_.RpcOpenSession(sessionId, userName, computerName);
  }
  std::int32_t RpcGetFileCount(std::int32_t clientNumber) override {
    host_.SetClient(clientNumber);
    return library_.RpcGetFileCount(clientNumber);
  }
  std::int32_t RpcGetFileInfo(std::int32_t clientNumber, network::ServerFileInfo* info) override {
    host_.SetClient(clientNumber);
    return library_.RpcGetFileInfo(clientNumber, info);
  }
  std::int32_t RpcGetFileFields(std::int32_t clientNumber,
                                network::ServerFieldList* fields) override {
    host_.SetClient(clientNumber);
    return library_.RpcGetFileFields(clientNumber, fields);
  }
  std::int32_t RpcSearchRecords(network::ServerSearchRequest* request) override {
    host_.SetClient(request->clientNumber);
    return library_.RpcSearchRecords(request);
  }
  std::int32_t RpcGetRecordBlock(std::int32_t clientNumber,
                                 network::ServerRecordBlock* block) override {
    host_.SetClient(clientNumber);
    return library_.RpcGetRecordBlock(clientNumber, block);
  }

 private:
  network::ServerProcedures& library_;
  ViewHost& host_;
};

}  // namespace qxserver
