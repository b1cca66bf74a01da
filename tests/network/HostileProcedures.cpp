/*
 * Passes each call to an inner procedures object and, depending on the mode string, delays it or
 * spoils the reply, so that client code can be tested against a misbehaving server. A mode that a
 * method does not check for leaves its reply as the inner object gave it. In "bad-images" mode a
 * search must come before the block calls, because it builds the stream that they hand out.
 */
#include "tests/network/HostileProcedures.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "tests/support/TestBooks.h"

namespace network_test {

std::int32_t HostileProcedures::RpcPing(std::int32_t value) {
  ++pings;
  if (mode_ == "slow-ping") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  return inner_.RpcPing(value);
}

std::int32_t HostileProcedures::RpcOpenSession(std::int32_t* sessionId, const std::string& userName,
                                               const std::string& computerName) {
  ++sessions;
  return inner_.RpcOpenSession(sessionId, userName, computerName);
}

std::int32_t HostileProcedures::RpcGetFileCount(std::int32_t clientNumber) {
  const std::int32_t count = inner_.RpcGetFileCount(clientNumber);
  if (mode_ == "huge-count") return std::numeric_limits<std::int32_t>::max();
  if (mode_ == "negative-count") return -5;
  return count;
}

// The number is saved before the inner call, which may overwrite it, and put back so that the
// entry still answers the request. The title is filled to its last character, leaving no
// terminating zero, and 1 is returned whatever the inner result was.
std::int32_t HostileProcedures::RpcGetFileInfo(std::int32_t clientNumber,
                                               network::ServerFileInfo* info) {
  const std::int32_t n = info->number;
  const std::int32_t result = inner_.RpcGetFileInfo(clientNumber, info);
  if (mode_ == "long-texts") {
    info->title.fill('T');
    info->number = n;
    return 1;
  }
  return result;
}

std::int32_t HostileProcedures::RpcGetFileFields(std::int32_t clientNumber,
                                                 network::ServerFieldList* fields) {
  const std::int32_t result = inner_.RpcGetFileFields(clientNumber, fields);
  if (mode_ == "long-texts") {
    for (auto& field : fields->fields) field.name.fill('F');
  }
  return result;
}

std::int32_t HostileProcedures::RpcSearchRecords(network::ServerSearchRequest* request) {
  if (mode_ == "slow-search") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::int32_t result = inner_.RpcSearchRecords(request);
  if (mode_ == "negative-total") {
    request->matches = 3;
    request->byteTotal = -100;
  } else if (mode_ == "huge-total") {
    request->matches = 3;
    request->byteTotal = std::numeric_limits<std::int32_t>::max();
  } else if (mode_ == "bad-images") {
    // Good, bad (a data length that the fields overflow), good.
    std::string good = test_books::RecordImage({{1, "Ann"}, {3, "Good"}});
    std::string bad = test_books::RecordImage({{1, "Ann"}, {3, "Bad"}});
    bad[30] = 2;  // data length 2: the fields do not fit in it
    bad[31] = 0;
    // Cuts the image to 40 bytes to match the declared length, so the good image after it starts
    // where a reader of that length expects it.
    bad.resize(38 + 2);
    badStream_ = good + bad + good;
    badSent_ = 0;
    request->matches = 3;
    request->byteTotal = static_cast<std::int32_t>(badStream_.size());
  }
  return result;
}

std::int32_t HostileProcedures::RpcGetRecordBlock(std::int32_t clientNumber,
                                                  network::ServerRecordBlock* block) {
  ++blockCalls;
  // A full block comes back every time, so the caller never sees a short or empty piece to stop
  // at.
  if (mode_ == "endless") {
    inner_.RpcGetRecordBlock(clientNumber, block);
    std::memset(block->data(), 'x', block->size());
    return static_cast<std::int32_t>(block->size());
  }
  if (mode_ == "oversize-piece") {
    inner_.RpcGetRecordBlock(clientNumber, block);
    return 20000;
  }
  if (mode_ == "bad-images") {
    block->fill(0);
    // The last piece may be short, and later calls return 0: with 100-byte blocks, a 250-byte
    // stream would give 100, 100, 50, 0.
    const std::size_t n = std::min(block->size(), badStream_.size() - badSent_);
    std::memcpy(block->data(), badStream_.data() + badSent_, n);
    badSent_ += n;
    return static_cast<std::int32_t>(n);
  }
  return inner_.RpcGetRecordBlock(clientNumber, block);
}

}  // namespace network_test
