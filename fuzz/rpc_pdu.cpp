// The RPC readers of both sides. The first byte picks the side: the
// server's association (bind, request fragments, dispatch into the server
// library over a small host) fed a series of PDUs; or the client's readers
// (bind answers, response fragments joined, faults, and the NDR answers of
// the interface's procedures).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "network/ServerLibrary.h"
#include "network/ServerRpcDispatch.h"
#include "platform/LittleEndian.h"
#include "platform/services/NdrReader.h"
#include "platform/services/RpcPdu.h"
#include "platform/services/RpcServerAssociation.h"

namespace {

using namespace platform::rpc;

class Host : public network::ServerHost {
 public:
  std::int32_t ListFiles() override { return 2; }
  bool GetFileInfo(std::int32_t n, network::ServerFileInfo* info) override {
    if (n < 0 || n >= 2) __builtin_trap();
    info->SetTitle("Book");
    info->number = 1;
    return true;
  }
  bool GetFileFields(std::int32_t n, network::ServerFieldList* fields) override {
    if (n < 0 || n >= 2) __builtin_trap();
    fields->SetName(0, "Name");
    return true;
  }
  std::int32_t SearchRecords(const network::ServerSearchRequest& request,
                             std::vector<std::uint8_t>* stream) override {
    if (!request.TextTerminated()) __builtin_trap();
    stream->assign(20000, 1);
    return 1;
  }
  std::int32_t RegisterClient(const std::string& name) override {
    if (name.size() > network::ServerLibrary::kUserNameLength) __builtin_trap();
    return 0;
  }
  void RecordsSent(std::int32_t, std::int32_t) override {}
};

// Splits the input into PDUs by their own length fields.
std::vector<std::span<const std::uint8_t>> Pdus(const std::uint8_t* data, std::size_t size) {
  std::vector<std::span<const std::uint8_t>> pdus;
  while (size >= kHeaderSize) {
    std::size_t n = platform::LoadU16(data + 8);
    if (n < kHeaderSize || n > size) n = size;
    pdus.emplace_back(data, n);
    data += n;
    size -= n;
  }
  return pdus;
}

void ServerSide(const std::uint8_t* data, std::size_t size) {
  Host host;
  network::ServerLibrary library(host);
  network::ServerRpcDispatch dispatch(library);
  RpcServerAssociation association(network::ServerInterface(), dispatch, "");
  for (const auto pdu : Pdus(data, size)) {
    for (const auto& answer : association.Receive(pdu)) {
      const auto header = ParseHeader(answer);
      if (!header || header->fragmentLength != answer.size()) __builtin_trap();
    }
    if (association.Closed()) break;
  }
}

void ClientSide(const std::uint8_t* data, std::size_t size) {
  FragmentJoiner joiner(1u << 20);
  for (const auto pdu : Pdus(data, size)) {
    DecodeBindAck(pdu);
    DecodeBindNak(pdu);
    DecodeFault(pdu);
    DecodeBind(pdu);
    DecodeRequestFragment(pdu);
    if (auto fragment = DecodeResponseFragment(pdu)) {
      if (joiner.Add(std::move(*fragment)) != FragmentJoiner::Step::More) joiner.Reset();
    }
  }
  // The answers of the procedures, as the client stubs read them.
  NdrReader in({data, size});
  in.Int32();
  in.ConformantString(256);
  std::vector<std::uint8_t> block(network::kRecordBlockSize);
  in.Block(block.data(), network::ServerSearchRequest::kSize);
  const auto request = network::ServerSearchRequest::Decode(block.data());
  (void)request.Text();
  const auto info = network::ServerFileInfo::Decode(block.data());
  if (info.Title().size() >= network::ServerFileInfo::kTitleSize) __builtin_trap();
  const auto fields = network::ServerFieldList::Decode(block.data());
  for (int k = 0; k < network::kServerFieldCount; ++k) {
    if (fields.Name(k).size() >= network::ServerFieldList::kNameSize) __builtin_trap();
  }
  in.Block(block.data(), block.size());
  in.Finished();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    ServerSide(data + 1, size - 1);
  } else {
    ClientSide(data + 1, size - 1);
  }
  return 0;
}
