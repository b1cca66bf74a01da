// The server library's checks on what clients send, its sessions and its
// result streams, called directly (the wire is ServerRpcTest's part).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>

#include "network/ServerLibrary.h"
#include "platform/services/RpcException.h"
#include "tests/network/TestServerHost.h"

namespace {

using network::ServerLibrary;
using network::ServerSearchRequest;
using network_test::TestServerHost;

// Two books, three records in the first and one in the second, are in place before a test opens a
// session. Tests see the effect of a call in its result and in what the host has recorded.
class ServerLibraryTest : public ::testing::Test {
 protected:
  ServerLibraryTest() {
    host.AddBook("First", test_books::LastNameRecords({"Smith", "Jones", "Smythe"}));
    host.AddBook("Second", test_books::LastNameRecords({"Brown"}));
  }
  // Returns the session id. The calls that follow want the client number, which is the id less
  // one, so most callers subtract 1 from the result.
  std::int32_t Open(const std::string& user = "ann") {
    std::int32_t id = 0;
    EXPECT_EQ(library.RpcOpenSession(&id, user, "pc1"), 1);
    return id;
  }
  // Fills in a search of field 3, the last name, without sending it.
  ServerSearchRequest Search(std::int32_t client, std::int32_t file, const std::string& text) {
    ServerSearchRequest r;
    r.clientNumber = client;
    r.fileNumber = file;
    r.SetText(text);
    r.selection[3] = 1;
    return r;
  }

  // Has to be declared before the library, which is constructed from it and so must also be
  // destroyed first.
  TestServerHost host;
  ServerLibrary library{host};
};

TEST_F(ServerLibraryTest, SessionIdsAreRandomNonZeroAndNeedTheExactClientNumber) {
  std::set<std::int32_t> ids;
  for (int i = 0; i < 50; ++i) ids.insert(Open("user" + std::to_string(i)));
  EXPECT_EQ(ids.size(), 50u);
  // Open starts from 0, so an id of 0 could not be told from a call that set nothing.
  EXPECT_FALSE(ids.contains(0));
  EXPECT_GT(*ids.rbegin() - *ids.begin(), 1000) << "ids are not handed out in sequence";

  const std::int32_t id = *ids.begin();
  EXPECT_EQ(library.RpcGetFileCount(id - 1), 2);
  for (std::int32_t wrong : {id, id - 2, -1, 0, std::numeric_limits<std::int32_t>::max()}) {
    // Ids are random, so a number meant to be wrong may be another session's id less one; such a
    // number is passed over. The sum is made unsigned because the largest int32 plus 1 would
    // overflow as a signed number.
    if (ids.contains(static_cast<std::int32_t>(static_cast<std::uint32_t>(wrong) + 1u))) continue;
    try {
      library.RpcGetFileCount(wrong);
      ADD_FAILURE() << wrong;
    } catch (const platform::rpc::RpcFault& fault) {
      EXPECT_EQ(fault.Status(), network::kFaultUnknownSession);
    }
  }
}

TEST_F(ServerLibraryTest, FileNumbersOutsideTheCountReachNoBook) {
  const std::int32_t client = Open() - 1;
  ASSERT_EQ(library.RpcGetFileCount(client), 2);
  // Valid numbers are 0 and 1. The list has the nearest wrong value on either side and the two
  // extremes of the type.
  for (std::int32_t n : {-1, 2, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(n);
    network::ServerFileInfo info;
    info.number = n;
    EXPECT_EQ(library.RpcGetFileInfo(client, &info), 0);
    EXPECT_EQ(info.number, n);
    network::ServerFieldList fields;
    fields.fileNumber = n;
    EXPECT_EQ(library.RpcGetFileFields(client, &fields), 0);
    ServerSearchRequest request = Search(client, n, "S");
    library.RpcSearchRecords(&request);
    EXPECT_EQ(request.matches, 0);
  }
  // The host counts the searches that reach it, so 0 shows that the library turned the numbers
  // away itself.
  EXPECT_EQ(host.searches, 0);
  network::ServerFileInfo info;
  info.number = 1;
  EXPECT_EQ(library.RpcGetFileInfo(client, &info), 1);
  EXPECT_EQ(info.Title(), "Second");
  // The number goes in as the file's number and comes back as its record count. "Second" is file 1
  // and holds one record, so both happen to be 1.
  EXPECT_EQ(info.number, 1);
}

TEST_F(ServerLibraryTest, SearchTextMustEndWithinItsField) {
  const std::int32_t client = Open() - 1;
  library.RpcGetFileCount(client);
  ServerSearchRequest request = Search(client, 0, "");
  request.text.fill('S');  // no zero anywhere, the filler included
  // The library has to look for the zero before it uses the text, or it would read on into the
  // fields behind it.
  EXPECT_THROW(library.RpcSearchRecords(&request), platform::rpc::RpcFault);
  EXPECT_EQ(host.searches, 0);

  request.text[255] = 0;  // 255 characters, the zero in the filler
  library.RpcSearchRecords(&request);
  EXPECT_EQ(host.searches, 1);
  EXPECT_EQ(host.lastSearchText.size(), 255u);
}

TEST_F(ServerLibraryTest, NamesAreCutToTheirFields) {
  std::int32_t id = 0;
  library.RpcOpenSession(&id, std::string(80, 'u'), std::string(80, 'c'));
  ASSERT_EQ(host.accounts.size(), 1u);
  // The host gets the user name already cut, so it never sees the 80 characters that were sent.
  EXPECT_EQ(host.accounts[0], std::string(49, 'u'));
}

TEST_F(ServerLibraryTest, StreamsBelongToTheirSessionAndAreReportedWhenDelivered) {
  const std::int32_t ann = Open("ann") - 1;
  const std::int32_t bob = Open("bob") - 1;
  library.RpcGetFileCount(ann);
  ServerSearchRequest request = Search(ann, 0, "Sm");
  library.RpcSearchRecords(&request);
  EXPECT_EQ(request.matches, 2);
  EXPECT_GT(request.byteTotal, 0);

  // Bob has no stream; Ann's is hers.
  network::ServerRecordBlock block;
  EXPECT_EQ(library.RpcGetRecordBlock(bob, &block), 0);
  // The stream is shorter than one piece, so a single call delivers all of it and returns the
  // announced total.
  EXPECT_EQ(library.RpcGetRecordBlock(ann, &block), request.byteTotal);
  // Records delivered, by account: two for ann, who opened first, and none for bob, whose empty
  // call adds nothing.
  EXPECT_EQ(host.retrieved, (std::vector<std::int32_t>{2, 0}));
  // Delivered once: a further call finds nothing.
  EXPECT_EQ(library.RpcGetRecordBlock(ann, &block), 0);

  // A search that finds nothing leaves no stream and reports no total.
  request = Search(ann, 0, "Zz");
  library.RpcSearchRecords(&request);
  EXPECT_EQ(request.matches, 0);
  EXPECT_EQ(request.byteTotal, 0);
  EXPECT_EQ(library.RpcGetRecordBlock(ann, &block), 0);
}

TEST_F(ServerLibraryTest, OldestSessionGoesPastTheLimit) {
  const std::int32_t first = Open("first");
  for (std::size_t i = 1; i < ServerLibrary::kMaxSessions; ++i) Open("u" + std::to_string(i));
  EXPECT_NO_THROW(library.RpcGetFileCount(first - 1));
  Open("one more");
  EXPECT_EQ(library.SessionCount(), ServerLibrary::kMaxSessions);
  EXPECT_THROW(library.RpcGetFileCount(first - 1), platform::rpc::RpcFault);
  // The host forgets what it kept for that client, and only for it.
  EXPECT_EQ(host.forgotten, (std::vector<std::int32_t>{first - 1}));
}

// A library whose pending results may hold three streams of 20,000 bytes,
// on a clock the test moves.
class PendingResultsTest : public ServerLibraryTest {
 protected:
  PendingResultsTest() {
    host.AddBookOfStreamSize("Big", kStream);
    ServerLibrary::Limits limits;
    limits.maxPendingBytes = 3 * kStream;
    limits.now = [this] { return now; };
    bounded = std::make_unique<ServerLibrary>(host, limits);
  }
  std::int32_t Client(const std::string& user) {
    std::int32_t id = 0;
    bounded->RpcOpenSession(&id, user, "pc");
    bounded->RpcGetFileCount(id - 1);
    return id - 1;
  }
  // The search's byte total.
  std::int32_t SearchBig(std::int32_t client) {
    ServerSearchRequest request = Search(client, 2, "*");
    bounded->RpcSearchRecords(&request);
    return request.byteTotal;
  }
  // Fetches the whole stream; 0 when it was dropped (the fault says so).
  std::size_t Fetch(std::int32_t client) {
    auto block = std::make_unique<network::ServerRecordBlock>();
    std::size_t got = 0;
    try {
      for (;;) {
        const std::int32_t n = bounded->RpcGetRecordBlock(client, block.get());
        got += static_cast<std::size_t>(n);
        if (n < static_cast<std::int32_t>(network::kRecordBlockSize)) return got;
      }
    } catch (const platform::rpc::RpcFault& fault) {
      EXPECT_EQ(fault.Status(), network::kFaultResultDropped);
      return 0;
    }
  }
  static constexpr std::size_t kStream = 20000;
  ServerLibrary::Clock::time_point now{};
  std::unique_ptr<ServerLibrary> bounded;
};

TEST_F(PendingResultsTest, TheTotalIsKeptByDroppingTheResultsFetchedLeastRecently) {
  std::vector<std::int32_t> clients;
  for (int i = 0; i < 5; ++i) clients.push_back(Client("c" + std::to_string(i)));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(SearchBig(clients[i]), static_cast<std::int32_t>(kStream));
    now += std::chrono::seconds(1);
  }
  // Client 0 has begun fetching: client 1's result is now the most rested.
  auto block = std::make_unique<network::ServerRecordBlock>();
  ASSERT_EQ(bounded->RpcGetRecordBlock(clients[0], block.get()), 16384);
  EXPECT_EQ(bounded->PendingResultBytes(), 3 * kStream);
  SearchBig(clients[3]);
  SearchBig(clients[4]);
  EXPECT_LE(bounded->PendingResultBytes(), 3 * kStream);
  // The two dropped get a fault once, then start again as after any fault.
  EXPECT_EQ(Fetch(clients[1]), 0u);
  EXPECT_EQ(Fetch(clients[2]), 0u);
  EXPECT_EQ(Fetch(clients[2]), 0u) << "a fault is given once; then there is just no stream";
  EXPECT_EQ(Fetch(clients[0]), kStream - 16384);
  EXPECT_EQ(Fetch(clients[3]), kStream);
  SearchBig(clients[1]);
  EXPECT_EQ(Fetch(clients[1]), kStream);
  EXPECT_EQ(Fetch(clients[4]), kStream);
  EXPECT_EQ(bounded->PendingResultBytes(), 0u);

  // One result larger than the whole total is refused.
  host.AddBookOfStreamSize("Huge", 3 * kStream + 1);
  bounded->RpcGetFileCount(clients[0]);
  ServerSearchRequest request = Search(clients[0], 3, "*");
  try {
    bounded->RpcSearchRecords(&request);
    ADD_FAILURE() << "no fault";
  } catch (const platform::rpc::RpcFault& fault) {
    EXPECT_EQ(fault.Status(), platform::rpc::kFaultRemoteNoMemory);
  }
  EXPECT_EQ(bounded->PendingResultBytes(), 0u);
}

TEST_F(PendingResultsTest, ResultsNotFetchedForAMinuteAreDropped) {
  const std::int32_t resting = Client("resting");
  const std::int32_t fetching = Client("fetching");
  SearchBig(resting);
  SearchBig(fetching);
  auto block = std::make_unique<network::ServerRecordBlock>();
  // Fetching a piece every 40 seconds keeps a result; resting 61 does not.
  now += std::chrono::seconds(40);
  ASSERT_EQ(bounded->RpcGetRecordBlock(fetching, block.get()), 16384);
  now += std::chrono::seconds(21);
  bounded->ExpireIdleResults();  // as the server thread does while nobody calls
  EXPECT_EQ(bounded->PendingResultBytes(), kStream);
  EXPECT_EQ(Fetch(resting), 0u);
  EXPECT_EQ(Fetch(fetching), kStream - 16384);
  // The session itself stays: a new search serves it.
  SearchBig(resting);
  EXPECT_EQ(Fetch(resting), kStream);
}

TEST_F(ServerLibraryTest, AUserWithoutAnAccountGetsNoSession) {
  host.accountLimit = 1;
  const std::int32_t ann = Open("ann");
  std::int32_t id = 0;
  EXPECT_THROW(library.RpcOpenSession(&id, "bob", "pc2"), platform::rpc::RpcFault);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(library.SessionCount(), 1u);
  EXPECT_EQ(host.accounts, (std::vector<std::string>{"ann"}));
  // Known users still come in, and the refused one took no one's place.
  EXPECT_NE(Open("ann"), 0);
  EXPECT_NO_THROW(library.RpcGetFileCount(ann - 1));
}

}  // namespace
