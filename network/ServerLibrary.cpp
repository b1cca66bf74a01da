/*
 * Answers the clients' remote calls: a client opens a session, asks for the file count, then for
 * file details or a search, and fetches the search's stream block by block. One mutex is held
 * through each call that touches sessions, host calls included. Each session keeps at most one
 * unfetched result, and pendingBytes_ is the sum of those streams' sizes, kept in step by
 * RpcSearchRecords and DropResult.
 */
#include "network/ServerLibrary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "platform/services/RpcCaller.h"
#include "platform/services/RpcException.h"

namespace network {
namespace {

// Draws from 1 upward, so 0 is never an id, and draws again on a collision, because emplace would
// insert nothing under an id already in use.
template <typename Sessions>
std::int32_t NewSessionId(const Sessions& sessions) {
  static std::random_device device;
  std::uniform_int_distribution<std::int32_t> pick(1, std::numeric_limits<std::int32_t>::max());
  for (;;) {
    const std::int32_t id = pick(device);
    if (!sessions.contains(id)) return id;
  }
}

// Where a client called from, for its activity lines (nothing when the
// procedures are called directly rather than over a connection).
std::string From(const std::string& address) {
  return address.empty() ? std::string() : " from " + address;
}

// Ends the text at its first NUL or after n characters, whichever comes first; without a NUL, find
// gives npos and n decides.
std::string Cut(const std::string& text, std::size_t n) {
  return text.substr(0, std::min(n, text.find('\0')));
}

}  // namespace

ServerLibrary::ServerLibrary(ServerHost& host) : ServerLibrary(host, Limits{}) {}

ServerLibrary::ServerLibrary(ServerHost& host, Limits limits)
    : host_(host), limits_(std::move(limits)) {}

// Takes no lock and needs no session, so a ping is answered even while a long search holds the
// mutex.
std::int32_t ServerLibrary::RpcPing(std::int32_t) {
  return 1;
}

std::int32_t ServerLibrary::RpcOpenSession(std::int32_t* sessionId, const std::string& userName,
                                           const std::string& computerName) {
  std::lock_guard lock(mutex_);
  Session session;
  session.userName = Cut(userName, kUserNameLength);
  session.computerName = Cut(computerName, kComputerNameLength);
  session.address = platform::rpc::CurrentCallerAddress();
  // The account comes before the eviction below, so a refused client costs no other client its
  // session.
  session.account = host_.RegisterClient(session.userName);
  if (session.account < 0) {
    // No account, no session: the client is told the server cannot serve it.
    host_.Activity("Session refused for " + session.userName + " on " + session.computerName +
                   From(session.address) + ": no room for another account");
    throw platform::rpc::RpcFault(platform::rpc::kFaultRemoteNoMemory);
  }
  // At the limit the session opened first makes way, however recently it was used. Its client
  // number is taken before erase invalidates the iterator, and its result is dropped first so that
  // pendingBytes_ gives back those bytes.
  if (sessions_.size() >= kMaxSessions) {
    const auto oldest = std::min_element(
        sessions_.begin(), sessions_.end(),
        [](const auto& a, const auto& b) { return a.second.opened < b.second.opened; });
    const auto clientNumber =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(oldest->first) - 1u);
    DropResult(oldest->second, false);
    sessions_.erase(oldest);
    host_.ForgetClient(clientNumber);
  }
  session.opened = ++openings_;
  const std::int32_t id = NewSessionId(sessions_);
  // Copied because the session is moved into the map before the activity line is written.
  const std::string address = session.address;
  sessions_.emplace(id, std::move(session));
  host_.Activity("Session opened for " + Cut(userName, kUserNameLength) + " on " +
                 Cut(computerName, kComputerNameLength) + From(address));
  *sessionId = id;
  return 1;
}

// Throws for an unknown client, so callers that ignore the result use it as a check. Client number
// 6 finds id 7; -1 gives id 0, which no session has. The reference holds only while the mutex is
// held, since a later opening may erase the session.
ServerLibrary::Session& ServerLibrary::SessionOf(std::int32_t clientNumber) {
  // The id is the client number plus one, in the 32-bit wrap-around that
  // the client's subtraction made.
  const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(clientNumber) + 1u);
  const auto it = sessions_.find(id);
  if (id == 0 || it == sessions_.end()) throw platform::rpc::RpcFault(kFaultUnknownSession);
  return it->second;
}

std::int32_t ServerLibrary::RpcGetFileCount(std::int32_t clientNumber) {
  std::lock_guard lock(mutex_);
  SessionOf(clientNumber);
  // One count serves all sessions: a call by any client replaces it. A negative answer from the
  // host counts as no files.
  fileCount_ = std::max(host_.ListFiles(), 0);
  return fileCount_;
}

std::int32_t ServerLibrary::RpcGetFileInfo(std::int32_t clientNumber, ServerFileInfo* info) {
  std::lock_guard lock(mutex_);
  SessionOf(clientNumber);
  const std::int32_t n = info->number;
  if (!FileNumberValid(n)) return 0;
  // The host fills a separate answer, so a failure leaves the caller's structure as it came.
  ServerFileInfo answer;
  answer.number = n;
  if (!host_.GetFileInfo(n, &answer)) return 0;
  answer.title[ServerFileInfo::kTitleSize - 1] = 0;
  *info = answer;
  return 1;
}

std::int32_t ServerLibrary::RpcGetFileFields(std::int32_t clientNumber, ServerFieldList* fields) {
  std::lock_guard lock(mutex_);
  SessionOf(clientNumber);
  const std::int32_t n = fields->fileNumber;
  if (!FileNumberValid(n)) return 0;
  ServerFieldList answer;
  answer.fileNumber = n;
  if (!host_.GetFileFields(n, &answer)) return 0;
  for (auto& field : answer.fields) field.name[ServerFieldList::kNameSize - 1] = 0;
  *fields = answer;
  return 1;
}

std::int32_t ServerLibrary::RpcSearchRecords(ServerSearchRequest* request) {
  std::lock_guard lock(mutex_);
  Session& session = SessionOf(request->clientNumber);
  request->matches = 0;
  request->byteTotal = 0;
  if (!FileNumberValid(request->fileNumber)) return 0;
  if (!request->TextTerminated()) throw platform::rpc::RpcFault(platform::rpc::kFaultStubData);
  std::vector<std::uint8_t> stream;
  // The search runs before the old result is dropped, so a fault raised up to here leaves that
  // result fetchable. From the drop on it is gone, even if the new stream proves too large.
  const std::int32_t found = std::max(host_.SearchRecords(*request, &stream), 0);
  if (stream.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw platform::rpc::RpcFault(platform::rpc::kFaultRemoteNoMemory);
  }
  // A new search replaces what the session had not fetched yet.
  DropResult(session, false);
  if (found != 0 && stream.size() > limits_.maxPendingBytes) {
    throw platform::rpc::RpcFault(platform::rpc::kFaultRemoteNoMemory);
  }
  request->matches = found;
  request->byteTotal = found == 0 ? 0 : static_cast<std::int32_t>(stream.size());
  if (found != 0) {
    // Room is made from the results that rested longest.
    ExpireIdleResultsLocked();
    // With a limit of 100, pending streams of 50 (idlest) and 30, and a new one of 40, 120 is too
    // much; dropping the 50 leaves 70. This session's own result is already gone, so it cannot be
    // picked, and each round ends one stream, so the loop ends.
    while (pendingBytes_ + stream.size() > limits_.maxPendingBytes) {
      Session* idlest = nullptr;
      for (auto& [id, other] : sessions_) {
        if (other.streaming && (idlest == nullptr || other.lastFetch < idlest->lastFetch))
          idlest = &other;
      }
      if (idlest == nullptr) break;
      DropResult(*idlest, true);
    }
    pendingBytes_ += stream.size();
    session.stream = std::move(stream);
    session.records = found;
    session.streaming = true;
    session.lastFetch = limits_.now();
  }
  host_.Activity("Search found " + std::to_string(found) + " records for " + session.userName +
                 From(session.address));
  return 1;
}

std::int32_t ServerLibrary::RpcGetRecordBlock(std::int32_t clientNumber, ServerRecordBlock* block) {
  std::lock_guard lock(mutex_);
  // Runs before the lookup, so a client that paused longer than resultIdle gets the fault below
  // instead of its next block.
  ExpireIdleResultsLocked();
  Session& session = SessionOf(clientNumber);
  block->fill(0);
  // The fault is reported once; after that the session has no stream and further calls return 0
  // until a new search.
  if (session.dropped) {
    session.dropped = false;
    throw platform::rpc::RpcFault(kFaultResultDropped);
  }
  if (!session.streaming) return 0;
  const std::size_t n = std::min(kRecordBlockSize, session.stream.size() - session.sent);
  if (n != 0) std::memcpy(block->data(), session.stream.data() + session.sent, n);
  session.sent += n;
  session.lastFetch = limits_.now();
  // A stream that is an exact multiple of the block size ends with an extra call that returns 0
  // bytes; only that call records the delivery. The records are reported before DropResult sets
  // their count to 0.
  if (n < kRecordBlockSize) {
    // The short piece ends the stream: the delivery is complete.
    host_.RecordsSent(session.account, session.records);
    host_.Activity("Sent " + std::to_string(session.records) + " records to " + session.userName +
                   From(session.address));
    DropResult(session, false);
  }
  return static_cast<std::int32_t>(n);
}

// Subtracts the size before clearing the stream, and only while streaming, so a second drop
// changes no total. With dropped true the client's next fetch faults; with false an earlier mark
// is cleared too.
void ServerLibrary::DropResult(Session& session, bool dropped) {
  if (session.streaming) pendingBytes_ -= session.stream.size();
  session.stream.clear();
  session.stream.shrink_to_fit();
  session.sent = 0;
  session.records = 0;
  session.streaming = false;
  session.dropped = dropped;
}

// The caller must already hold the mutex, which cannot be locked twice by one thread. Sessions
// stay in the map, so the loop's iterators remain valid.
void ServerLibrary::ExpireIdleResultsLocked() {
  const Clock::time_point now = limits_.now();
  for (auto& [id, session] : sessions_) {
    if (session.streaming && now - session.lastFetch > limits_.resultIdle) DropResult(session, true);
  }
}

void ServerLibrary::ExpireIdleResults() {
  std::lock_guard lock(mutex_);
  ExpireIdleResultsLocked();
}

std::size_t ServerLibrary::PendingResultBytes() const {
  std::lock_guard lock(mutex_);
  return pendingBytes_;
}

std::size_t ServerLibrary::SessionCount() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

}  // namespace network
