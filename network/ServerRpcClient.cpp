/*
 * The client's side of the server procedures. Each method writes its arguments in order, sends
 * them through client_ under the procedure's number, and reads the answer back: first the values
 * handed back, if there are some, then the result. The order of the writes and reads is the wire
 * format, so it must agree with what the server unmarshals.
 */
#include "network/ServerRpcClient.h"

#include "platform/services/NdrReader.h"
#include "platform/services/NdrWriter.h"
#include "platform/services/RpcException.h"

namespace network {
namespace {

using platform::rpc::NdrReader;
using platform::rpc::NdrWriter;
using platform::rpc::RpcException;

// The answer's last value, the result, after checking that nothing is left.
std::int32_t Result(NdrReader& in) {
  // This has to be the last read of an answer, because bytes still left after it are taken as a
  // malformed answer and throw.
  const std::int32_t result = in.Int32();
  if (!in.Finished()) throw RpcException(platform::rpc::kRpcBadStubData, "bad answer");
  return result;
}

}  // namespace

// The binding is moved into client_, which carries every call below.
ServerRpcClient::ServerRpcClient(platform::rpc::RpcBinding binding,
                                 platform::rpc::RpcClient::Limits limits)
    : client_(std::move(binding), ServerInterface(), limits) {}

std::int32_t ServerRpcClient::RpcPing(std::int32_t value) {
  NdrWriter out;
  out.Int32(value);
  const auto answer = client_.Call(kRpcPing, out.Bytes());
  NdrReader in(answer);
  return Result(in);
}

std::int32_t ServerRpcClient::RpcOpenSession(std::int32_t* sessionId, std::string_view userName,
                                             std::string_view computerName) {
  NdrWriter out;
  out.Int32(*sessionId);
  out.ConformantString(userName);
  out.ConformantString(computerName);
  const auto answer = client_.Call(kRpcOpenSession, out.Bytes());
  NdrReader in(answer);
  const std::int32_t session = in.Int32();
  // Read before sessionId is written, so an answer that throws here leaves the caller's id
  // unchanged.
  const std::int32_t result = Result(in);
  *sessionId = session;
  return result;
}

std::int32_t ServerRpcClient::RpcGetFileCount(std::int32_t clientNumber) {
  NdrWriter out;
  out.Int32(clientNumber);
  const auto answer = client_.Call(kRpcGetFileCount, out.Bytes());
  NdrReader in(answer);
  return Result(in);
}

std::int32_t ServerRpcClient::RpcGetFileInfo(std::int32_t clientNumber, ServerFileInfo* info) {
  NdrWriter out;
  out.Int32(clientNumber);
  // The whole structure travels both ways; on the way out its number field tells the server which
  // book is meant.
  const auto bytes = info->Encode();
  out.Block(bytes.data(), bytes.size());
  const auto answer = client_.Call(kRpcGetFileInfo, out.Bytes());
  NdrReader in(answer);
  std::array<std::uint8_t, ServerFileInfo::kSize> back{};
  in.Block(back.data(), back.size());
  // The answer sits in a local buffer until Result accepts it, so a throw leaves the caller's info
  // as it was.
  const std::int32_t result = Result(in);
  *info = ServerFileInfo::Decode(back.data());
  return result;
}

std::int32_t ServerRpcClient::RpcGetFileFields(std::int32_t clientNumber, ServerFieldList* fields) {
  NdrWriter out;
  out.Int32(clientNumber);
  // As with the file info, the request is the structure itself, with fileNumber choosing the book.
  const auto bytes = fields->Encode();
  out.Block(bytes.data(), bytes.size());
  const auto answer = client_.Call(kRpcGetFileFields, out.Bytes());
  NdrReader in(answer);
  std::array<std::uint8_t, ServerFieldList::kSize> back{};
  in.Block(back.data(), back.size());
  const std::int32_t result = Result(in);
  *fields = ServerFieldList::Decode(back.data());
  return result;
}

std::int32_t ServerRpcClient::RpcSearchRecords(ServerSearchRequest* request) {
  NdrWriter out;
  // The client number is not written separately here, because the request structure carries it.
  const auto bytes = request->Encode();
  out.Block(bytes.data(), bytes.size());
  const auto answer = client_.Call(kRpcSearchRecords, out.Bytes());
  NdrReader in(answer);
  std::array<std::uint8_t, ServerSearchRequest::kSize> back{};
  in.Block(back.data(), back.size());
  const std::int32_t result = Result(in);
  *request = ServerSearchRequest::Decode(back.data());
  // What came back is text for this side: it ends within its field.
  request->text[ServerSearchRequest::kTextSize] = 0;
  return result;
}

std::int32_t ServerRpcClient::RpcGetRecordBlock(std::int32_t clientNumber,
                                                ServerRecordBlock* block) {
  NdrWriter out;
  out.Int32(clientNumber);
  // The block is sent as well as received, though its contents do not matter: the server library
  // clears it before filling it.
  out.Block(block->data(), block->size());
  const auto answer = client_.Call(kRpcGetRecordBlock, out.Bytes());
  NdrReader in(answer);
  // Unlike the structures above, the answer is read straight into the caller's block, so the block
  // may already have changed when Result throws. The result is the number of bytes in use; fewer
  // than a full block ends the stream.
  if (!in.Block(block->data(), block->size())) {
    throw RpcException(platform::rpc::kRpcBadStubData, "bad answer");
  }
  return Result(in);
}

}  // namespace network
