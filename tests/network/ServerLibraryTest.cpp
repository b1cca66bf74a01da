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

class ServerLibraryTest : public ::testing::Test {
 protected:
  ServerLibraryTest() {
    host.AddBook("First", test_books::LastNameRecords({"Smith", "Jones", "Smythe"}));
    host.AddBook("Second", test_books::LastNameRecords({"Brown"}));
  }
  std::int32_t Open(const std::string& user = "ann") {
    std::int32_t id = 0;
    EXPECT_EQ(library.RpcOpenSession(&id, user, "pc1"), 1);
    return id;
  }
  ServerSearchRequest Search(std::int32_t client, std::int32_t file, const std::string& text) {
    ServerSearchRequest r;
    r.clientNumber = client;
    r.fileNumber = file;
    r.SetText(text);
    r.selection[3] = 1;
    return r;
  }

  TestServerHost host;
  ServerLibrary library{host};
};

TEST_F(ServerLibraryTest, SessionIdsAreRandomNonZeroAndNeedTheExactClientNumber) {
  std::set<std::int32_t> ids;
  for (int i = 0; i < 50; ++i) ids.insert(Open("user" + std::to_string(i)));
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_FALSE(ids.contains(0));
  EXPECT_GT(*ids.rbegin() - *ids.begin(), 1000) << "ids are not handed out in sequence";

  const std::int32_t id = *ids.begin();
  EXPECT_EQ(library.RpcGetFileCount(id - 1), 2);
  for (std::int32_t wrong : {id, id - 2, -1, 0, std::numeric_limits<std::int32_t>::max()}) {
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
  EXPECT_EQ(host.searches, 0);
  network::ServerFileInfo info;
  info.number = 1;
  EXPECT_EQ(library.RpcGetFileInfo(client, &info), 1);
  EXPECT_EQ(info.Title(), "Second");
  EXPECT_EQ(info.number, 1);
}

TEST_F(ServerLibraryTest, SearchTextMustEndWithinItsField) {
  const std::int32_t client = Open() - 1;
  library.RpcGetFileCount(client);
  ServerSearchRequest request = Search(client, 0, "");
  request.text.fill('S');  // no zero anywhere, the filler included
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
  EXPECT_EQ(library.RpcGetRecordBlock(ann, &block), request.byteTotal);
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
