/*
 * Turns one request's bytes into a procedure call and its answer's bytes. Invoke picks the case by
 * operation number, reads the parameters in interface order, checks that the request is used up,
 * runs the procedure and writes the [out] values followed by the result. Nothing is kept between
 * calls except the reference to the procedures. Faults leave as RpcFault exceptions, so no partly
 * written answer is returned.
 */
#include "network/ServerRpcDispatch.h"

#include <memory>

#include "platform/services/NdrReader.h"
#include "platform/services/NdrWriter.h"
#include "platform/services/RpcException.h"

namespace network {
namespace {

using platform::rpc::kFaultOpRangeError;
using platform::rpc::kFaultStubData;
using platform::rpc::NdrReader;
using platform::rpc::NdrWriter;
using platform::rpc::RpcFault;

// Must come after the last read and before the procedure runs: a request with bytes left over then
// faults without having changed anything.
void Check(const NdrReader& in) {
  if (!in.Finished()) throw RpcFault(kFaultStubData);
}

}  // namespace

std::vector<std::uint8_t> ServerRpcDispatch::Invoke(std::uint16_t opnum,
                                                    std::span<const std::uint8_t> stub) {
  NdrReader in(stub);
  NdrWriter out;
  switch (opnum) {
    case kRpcPing: {
      const std::int32_t value = in.Int32();
      Check(in);
      out.Int32(procedures_.RpcPing(value));
      break;
    }
    case kRpcOpenSession: {
      // The session number travels both ways. The value sent is handed to the procedure, and
      // whatever stands there afterwards is written ahead of the result.
      std::int32_t session = in.Int32();
      const auto user = in.ConformantString(kMaxNameCount);
      const auto computer = in.ConformantString(kMaxNameCount);
      Check(in);
      const std::int32_t result = procedures_.RpcOpenSession(&session, *user, *computer);
      out.Int32(session);
      out.Int32(result);
      break;
    }
    case kRpcGetFileCount: {
      const std::int32_t client = in.Int32();
      Check(in);
      out.Int32(procedures_.RpcGetFileCount(client));
      break;
    }
    case kRpcGetFileInfo: {
      const std::int32_t client = in.Int32();
      // The block is read whole before decoding, because Decode takes a bare pointer and relies on
      // kSize bytes being there.
      std::array<std::uint8_t, ServerFileInfo::kSize> bytes{};
      in.Block(bytes.data(), bytes.size());
      Check(in);
      ServerFileInfo info = ServerFileInfo::Decode(bytes.data());
      const std::int32_t result = procedures_.RpcGetFileInfo(client, &info);
      const auto answer = info.Encode();
      out.Block(answer.data(), answer.size());
      out.Int32(result);
      break;
    }
    case kRpcGetFileFields: {
      const std::int32_t client = in.Int32();
      std::array<std::uint8_t, ServerFieldList::kSize> bytes{};
      in.Block(bytes.data(), bytes.size());
      Check(in);
      ServerFieldList fields = ServerFieldList::Decode(bytes.data());
      const std::int32_t result = procedures_.RpcGetFileFields(client, &fields);
      const auto answer = fields.Encode();
      out.Block(answer.data(), answer.size());
      out.Int32(result);
      break;
    }
    case kRpcSearchRecords: {
      // The client number lies inside the structure here, so no separate integer comes before the
      // block as it does in the neighbouring cases.
      std::array<std::uint8_t, ServerSearchRequest::kSize> bytes{};
      in.Block(bytes.data(), bytes.size());
      Check(in);
      ServerSearchRequest request = ServerSearchRequest::Decode(bytes.data());
      const std::int32_t result = procedures_.RpcSearchRecords(&request);
      const auto answer = request.Encode();
      out.Block(answer.data(), answer.size());
      out.Int32(result);
      break;
    }
    case kRpcGetRecordBlock: {
      const std::int32_t client = in.Int32();
      // At 16384 bytes the block is put on the heap rather than on the calling thread's stack. It
      // is filled from the request first, so the procedure sees what the client sent in it.
      auto block = std::make_unique<ServerRecordBlock>();
      in.Block(block->data(), block->size());
      Check(in);
      const std::int32_t result = procedures_.RpcGetRecordBlock(client, block.get());
      out.Block(block->data(), block->size());
      out.Int32(result);
      break;
    }
    default:
      throw RpcFault(kFaultOpRangeError);
  }
  return out.Take();
}

}  // namespace network
