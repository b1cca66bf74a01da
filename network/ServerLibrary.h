#pragma once
// The server library's procedures: sessions, the checks on every number and
// text a client sends, and result streams handed out in pieces, answering
// from a ServerHost. Session ids are random and non-zero, so that one client
// cannot guess another's and read its results; a client number (the id less
// one) that names no session is answered with kFaultUnknownSession. Each
// session keeps at most one result stream, the one of its last search. A
// session opens only with an account: a user the host gives none is refused
// with kFaultRemoteNoMemory.
//
// Thread safety: every procedure takes the library's lock, so the host is
// never called twice at once.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/ServerHost.h"
#include "network/ServerProcedures.h"

namespace network {

class ServerLibrary : public ServerProcedures {
 public:
  // The account names of the server file hold 49 characters; the client's
  // computer name 19.
  static constexpr std::size_t kUserNameLength = 49;
  static constexpr std::size_t kComputerNameLength = 19;
  // The oldest session goes when a new one would pass this.
  static constexpr std::size_t kMaxSessions = 256;

  using Clock = std::chrono::steady_clock;
  struct Limits {
    // As much as one client takes in one stream.
    std::size_t maxPendingBytes = 64u << 20;
    Clock::duration resultIdle = std::chrono::seconds(60);
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
  };

  explicit ServerLibrary(ServerHost& host);
  ServerLibrary(ServerHost& host, Limits limits);

  std::int32_t RpcPing(std::int32_t value) override;
  std::int32_t RpcOpenSession(std::int32_t* sessionId, const std::string& userName,
                              const std::string& computerName) override;
  std::int32_t RpcGetFileCount(std::int32_t clientNumber) override;
  std::int32_t RpcGetFileInfo(std::int32_t clientNumber, ServerFileInfo* info) override;
  std::int32_t RpcGetFileFields(std::int32_t clientNumber, ServerFieldList* fields) override;
  std::int32_t RpcSearchRecords(ServerSearchRequest* request) override;
  std::int32_t RpcGetRecordBlock(std::int32_t clientNumber, ServerRecordBlock* block) override;

  std::size_t SessionCount() const;
  // The bytes of all results not yet fetched.
  std::size_t PendingResultBytes() const;
  // Drops the results that have rested past their time (the server thread
  // calls it now and then, so that they go even when no client calls).
  void ExpireIdleResults();

 private:
  struct Session {
    std::int32_t account = -1;
    std::string userName;
    std::string computerName;
    std::string address;  // where the client called from
    std::uint64_t opened = 0;  // order of opening, for eviction
    std::vector<std::uint8_t> stream;
    std::size_t sent = 0;
    std::int32_t records = 0;
    bool streaming = false;
    bool dropped = false;  // its result went before it was fetched
    Clock::time_point lastFetch;
  };

  // The session of a client number; throws the unknown-session fault.
  Session& SessionOf(std::int32_t clientNumber);
  void DropResult(Session& session, bool dropped);
  void ExpireIdleResultsLocked();
  bool FileNumberValid(std::int32_t n) const { return n >= 0 && n < fileCount_; }

  ServerHost& host_;
  Limits limits_;
  std::size_t pendingBytes_ = 0;
  mutable std::mutex mutex_;
  std::map<std::int32_t, Session> sessions_;
  std::uint64_t openings_ = 0;
  std::int32_t fileCount_ = 0;
};

}  // namespace network
