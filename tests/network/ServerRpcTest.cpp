// The interface on the wire: its structures byte for byte, its stubs against
// hand-written stub data, and the seven procedures between client stubs and
// the server library over both transports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "books/StoredRecord.h"
#include "network/ServerLibrary.h"
#include "network/ServerRpcClient.h"
#include "network/ServerRpcDispatch.h"
#include "platform/LittleEndian.h"
#include "platform/services/NdrWriter.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcServer.h"
#include "tests/network/TestServerHost.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/TempDir.h"

namespace {

using namespace network;
using platform::LoadI32;
using platform::rpc::RpcBinding;
using platform::rpc::RpcException;

TEST(ServerRpcTypesTest, StructuresHaveTheirBytesAtTheirOffsets) {
  ServerFileInfo info;
  info.number = 0x01020304;
  info.SetTitle("Book");
  const auto i = info.Encode();
  EXPECT_EQ(i.size(), 184u);
  EXPECT_EQ(LoadI32(i.data()), 0x01020304);
  EXPECT_EQ(std::memcmp(i.data() + 4, "Book\0", 5), 0);

  // A 4-byte file number is followed by 30 entries of 24 bytes, each its flags and then a 20-byte
  // name. That makes 4 + 30 * 24 = 724 bytes; entry 29 starts at 700 and its name at 704, so
  // checking the last entry also checks the stride.
  ServerFieldList fields;
  fields.fileNumber = 7;
  fields.fields[29].flags = 0x40000003;
  fields.SetName(29, "Last field name is long");
  const auto f = fields.Encode();
  EXPECT_EQ(f.size(), 724u);
  EXPECT_EQ(LoadI32(f.data()), 7);
  EXPECT_EQ(LoadI32(f.data() + 4 + 24 * 29), 0x40000003);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 8 + 24 * 29)),
            "Last field name is ");  // 19 characters and the zero

  // The text area covers bytes 8 to 263, the matches sit at 264 and 30 four-byte selection values
  // run from 268. That puts byteTotal at 268 + 120 = 388 and the end at 392. Distinct values in
  // each field would expose two that had been swapped.
  ServerSearchRequest request;
  request.clientNumber = -2;
  request.fileNumber = 1;
  request.SetText(std::string(255, 'q'));
  request.matches = 9;
  request.selection[0] = 1;
  request.selection[29] = 1;
  request.byteTotal = 0x7fff0000;
  const auto r = request.Encode();
  EXPECT_EQ(r.size(), 392u);
  EXPECT_EQ(LoadI32(r.data()), -2);
  EXPECT_EQ(LoadI32(r.data() + 4), 1);
  EXPECT_EQ(r[8], 'q');
  EXPECT_EQ(r[262], 'q');
  EXPECT_EQ(r[263], 0);  // the 255-character text's zero is the filler byte
  EXPECT_EQ(LoadI32(r.data() + 264), 9);
  EXPECT_EQ(LoadI32(r.data() + 268), 1);
  EXPECT_EQ(LoadI32(r.data() + 268 + 4 * 29), 1);
  EXPECT_EQ(LoadI32(r.data() + 388), 0x7fff0000);
  EXPECT_EQ(ServerSearchRequest::Decode(r.data()).Text(), std::string(255, 'q'));
}

// Text areas filled to the brim, with no zero anywhere, must still decode to strings that end. The
// last byte is given up for that: 180 bytes of title yield 179 characters and 20 bytes of field
// name yield 19.
TEST(ServerRpcTypesTest, DecodedTextsAlwaysEnd) {
  std::array<std::uint8_t, ServerFileInfo::kSize> i{};
  std::memset(i.data() + 4, 'T', 180);
  EXPECT_EQ(ServerFileInfo::Decode(i.data()).Title(), std::string(179, 'T'));
  std::array<std::uint8_t, ServerFieldList::kSize> f{};
  std::memset(f.data() + 4, 'F', f.size() - 4);
  const ServerFieldList fields = ServerFieldList::Decode(f.data());
  for (int k = 0; k < kServerFieldCount; ++k) EXPECT_EQ(fields.Name(k), std::string(19, 'F'));
}

// Records what the dispatch hands each procedure.
class RecordingProcedures : public ServerProcedures {
 public:
  std::int32_t RpcPing(std::int32_t v) override { return v + 1; }
  std::int32_t RpcOpenSession(std::int32_t* id, const std::string& user,
                              const std::string& computer) override {
    // Reads *id before it is overwritten, so seen shows the value that came in with the request.
    // The 77 and the 5 differ so that the reply shows which is the out parameter and which the
    // return value.
    seen = user + "/" + computer + "/" + std::to_string(*id);
    *id = 77;
    return 5;
  }
  std::int32_t RpcGetFileCount(std::int32_t) override { return 3; }
  std::int32_t RpcGetFileInfo(std::int32_t, ServerFileInfo*) override { return 1; }
  std::int32_t RpcGetFileFields(std::int32_t, ServerFieldList*) override { return 1; }
  std::int32_t RpcSearchRecords(ServerSearchRequest*) override { return 1; }
  std::int32_t RpcGetRecordBlock(std::int32_t, ServerRecordBlock*) override { return 0; }
  std::string seen;
};

TEST(ServerRpcDispatchTest, OpenSessionStubDataByHand) {
  RecordingProcedures procedures;
  ServerRpcDispatch dispatch(procedures);
  // [in,out] session 0; "ann" and "pc" as conformant strings counting their zero.
  const std::vector<std::uint8_t> stub = {0, 0, 0, 0,                                            //
                                          4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'a', 'n', 'n', 0,  //
                                          3, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'p', 'c', 0};
  // The reply carries the [in,out] session first and the return value after it, four little-endian
  // bytes each. "ann" and its zero fill exactly four bytes, so the second string needs no padding
  // before its counts.
  EXPECT_EQ(dispatch.Invoke(kRpcOpenSession, stub),
            (std::vector<std::uint8_t>{77, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_EQ(procedures.seen, "ann/pc/0");

  // Cut, overlong or unknown requests fault without reaching a procedure.
  procedures.seen.clear();
  // A string announced but absent, half an integer, 12 bytes where one 4-byte value belongs, a
  // 184-byte structure cut to 100, and a record block one byte short of 16384. The seven
  // procedures end before number 7, which therefore gets the range fault instead of the stub data
  // one.
  const struct {
    std::uint16_t opnum;
    std::vector<std::uint8_t> stub;
    std::uint32_t status;
  } cases[] = {
      {kRpcOpenSession, {0, 0, 0, 0, 4, 0, 0, 0}, platform::rpc::kFaultStubData},
      {kRpcPing, {1, 0}, platform::rpc::kFaultStubData},
      {kRpcPing, std::vector<std::uint8_t>(12, 0), platform::rpc::kFaultStubData},
      {kRpcGetFileInfo, std::vector<std::uint8_t>(4 + 100, 0), platform::rpc::kFaultStubData},
      {kRpcGetRecordBlock, std::vector<std::uint8_t>(4 + 16383, 0), platform::rpc::kFaultStubData},
      {7, {0, 0, 0, 0}, platform::rpc::kFaultOpRangeError},
  };
  for (const auto& c : cases) {
    try {
      dispatch.Invoke(c.opnum, c.stub);
      // Reached only if Invoke returned normally. It records the failure without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << c.opnum;
    } catch (const platform::rpc::RpcFault& fault) {
      EXPECT_EQ(fault.Status(), c.status) << c.opnum;
    }
  }
  EXPECT_TRUE(procedures.seen.empty());
}

// Runs the real library behind a real server for each test. The members are declared in the order
// they depend on each other, so destruction runs backwards: the server goes first, while the
// dispatch, library, host and runtime folder it uses still exist.
class ServerRpcLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // Books are numbered in the order they are added: "Home" is file 0 and the three sized books
    // are files 1 to 3, which the stream test relies on. Adding one here also changes the file
    // count of 4 that the tests expect.
    host_.AddBook("Home", {{{1, "Ann"}, {3, "Smith"}}, {{1, "Bob"}, {3, "Jones"}}});
    host_.AddBookOfStreamSize("Exactly 32768", 32768);
    host_.AddBookOfStreamSize("Exactly 16384", 16384);
    host_.AddBookOfStreamSize("Exactly 16383", 16383);
    // Port 0 lets the system choose a free port, so runs side by side don't collide. The port
    // actually bound is kept for Binding.
    port_ = server_.ListenTcp(0, true);
    server_.ListenLocal(kLocalEndpoint);
    server_.Start();
  }
  // The binding texts name no port, so the one the server was given is filled in here. The parse
  // is checked with EXPECT because an ASSERT can't be used in a function that returns a value.
  RpcBinding Binding(const std::string& text) {
    RpcBinding binding;
    EXPECT_EQ(platform::rpc::RpcBindingFromStringBinding(text, &binding), 0u);
    binding.tcpPort = port_;
    return binding;
  }

  test_files::TempDir runtime_;
  network_test::TestServerHost host_;
  ServerLibrary library_{host_};
  ServerRpcDispatch dispatch_{library_};
  platform::rpc::RpcServer server_{ServerInterface(), dispatch_};
  std::uint16_t port_ = 0;
};

TEST_F(ServerRpcLoopbackTest, SevenProceduresOverBothTransports) {
  for (const std::string text : {"ncalrpc:[QXRpc]", "ncacn_np:127.0.0.1[\\\\pipe\\QXRpc]"}) {
    SCOPED_TRACE(text);
    ServerRpcClient client(Binding(text));
    EXPECT_EQ(client.RpcPing(0), 1);
    std::int32_t session = 0;
    client.RpcOpenSession(&session, "ann", "pc1");
    ASSERT_NE(session, 0);
    // Calls after the open identify the session by its id less one, so session 1 is client number
    // 0.
    const std::int32_t me = session - 1;
    EXPECT_EQ(client.RpcGetFileCount(me), 4);

    ServerFileInfo info;
    // number works in both directions: it goes out as the file's index, 0 for "Home", and comes
    // back as that book's record count, 2.
    info.number = 0;
    EXPECT_NE(client.RpcGetFileInfo(me, &info), 0);
    EXPECT_EQ(info.Title(), "Home");
    EXPECT_EQ(info.number, 2);

    ServerFieldList fields;
    EXPECT_NE(client.RpcGetFileFields(me, &fields), 0);
    books::BookFields defaults;
    defaults.SetDefaults();
    for (int k = 0; k < kServerFieldCount; ++k) {
      EXPECT_EQ(fields.Name(k), defaults.defs[k].name) << k;
      EXPECT_EQ(fields.fields[k].flags, defaults.defs[k].flags) << k;
    }

    ServerSearchRequest request;
    request.clientNumber = me;
    request.SetText("Jo");
    request.selection[3] = 1;
    client.RpcSearchRecords(&request);
    EXPECT_EQ(request.matches, 1);
    // Only Bob Jones matches "Jo" in field 3, so the whole result stream should be this one
    // record's image. Building it again here gives the expected byte total independently of the
    // server.
    const std::string jones = test_books::RecordImage({{1, "Bob"}, {3, "Jones"}});
    EXPECT_EQ(request.byteTotal, static_cast<std::int32_t>(jones.size()));
    auto block = std::make_unique<ServerRecordBlock>();
    const std::int32_t n = client.RpcGetRecordBlock(me, block.get());
    ASSERT_EQ(n, request.byteTotal);
    // The image is verified before a field is read from it, and ASSERT ends the test if it is
    // damaged, so ReadStoredField isn't run on bad bytes.
    ASSERT_EQ(books::CheckStoredRecord(block->data(), static_cast<std::size_t>(n)),
              books::ImageCheck::Ok);
    char field[256];
    books::ReadStoredField(block->data(), 3, field);
    EXPECT_STREQ(field, "Jones");
  }
  // Both passes of the loop log in as "ann", and the host finds the existing account the second
  // time. One account therefore remains, credited with one record per transport, 2 in total.
  EXPECT_EQ(host_.accounts, (std::vector<std::string>{"ann"}));
  EXPECT_EQ(host_.retrieved, (std::vector<std::int32_t>{2}));
}

TEST_F(ServerRpcLoopbackTest, StreamsTakeOneCallMoreThanTheirFullPieces) {
  ServerRpcClient client(Binding("ncalrpc:[QXRpc]"));
  std::int32_t session = 0;
  client.RpcOpenSession(&session, "ann", "pc1");
  const std::int32_t me = session - 1;
  ASSERT_EQ(client.RpcGetFileCount(me), 4);
  // The number of calls is bytes / 16384 + 1, since a full block can't tell the client that
  // nothing follows. 32768 bytes arrive as 16384, 16384 and 0; 16384 as 16384 and 0; 16383 as a
  // single short block.
  const struct {
    std::int32_t file;
    std::int32_t bytes;
    int calls;
  } cases[] = {{1, 32768, 3}, {2, 16384, 2}, {3, 16383, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ServerSearchRequest request;
    request.clientNumber = me;
    request.fileNumber = c.file;
    // Each record in the sized books has "A" as field 3, so this search returns the entire book
    // and byteTotal equals the size it was built to.
    request.SetText("A");
    request.selection[3] = 1;
    client.RpcSearchRecords(&request);
    ASSERT_GT(request.matches, 0);
    ASSERT_EQ(request.byteTotal, c.bytes);
    int calls = 0;
    std::int32_t total = 0;
    auto block = std::make_unique<ServerRecordBlock>();
    for (;;) {
      const std::int32_t n = client.RpcGetRecordBlock(me, block.get());
      ++calls;
      total += n;
      if (n < static_cast<std::int32_t>(kRecordBlockSize)) break;
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(total, c.bytes);
  }
}

TEST_F(ServerRpcLoopbackTest, AnotherSessionsClientNumberIsRefused) {
  ServerRpcClient client(Binding("ncalrpc:[QXRpc]"));
  std::int32_t session = 0;
  client.RpcOpenSession(&session, "ann", "pc1");
  try {
    // Taken as a client number, an id points at the following session: id 1 is client number 0,
    // while client number 1 would belong to id 2.
    client.RpcGetFileCount(session);  // the id itself, not the id less one
    ADD_FAILURE() << "no exception";
  } catch (const RpcException& e) {
    EXPECT_EQ(e.Status(), kFaultUnknownSession);
  }
  // The association survives a fault.
  EXPECT_EQ(client.RpcGetFileCount(session - 1), 4);
}

// 256 sessions that each search an 8,000-record book and never fetch: the
// server holds no more than its total for pending results, the newest
// result is served whole, and a dropped one is refused until searched again.
TEST(ServerPendingResultsTest, UnfetchedResultsOfManySessionsStayWithinTheTotal) {
  test_files::TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  network_test::TestServerHost host;
  // The two long fields alone give each record 180 characters, so one result exceeds 8000 * 180 =
  // 1,440,000 bytes before names and headers are counted.
  std::vector<test_books::TestRecord> records;
  for (int i = 0; i < 8000; ++i) {
    records.push_back({{1, "First name " + std::to_string(i)},
                       {3, "Last name " + std::to_string(i)},
                       {7, std::string(60, 'a')},
                       {28, std::string(120, 'n')}});
  }
  host.AddBook("Big", records);
  ServerLibrary library(host);
  ServerRpcDispatch dispatch(library);
  platform::rpc::RpcServer server(ServerInterface(), dispatch);
  server.ListenLocal(kLocalEndpoint);
  server.Start();
  RpcBinding binding;
  ASSERT_EQ(platform::rpc::RpcBindingFromStringBinding("ncalrpc:[QXRpc]", &binding), 0u);
  ServerRpcClient client(binding);

  // Measured once the book, server and client exist, so the growth seen later comes from the
  // sessions and their results.
  const std::size_t heapBefore = test_memory::HeapInUse();
  std::vector<std::int32_t> clients;
  std::int32_t total = 0;
  // Opens exactly as many sessions as the library keeps and no more. The first session must still
  // be known at the end, so that its fetch fails for the dropped result and not for an unknown
  // session.
  for (std::size_t i = 0; i < ServerLibrary::kMaxSessions; ++i) {
    std::int32_t session = 0;
    client.RpcOpenSession(&session, "user", "pc");
    ASSERT_EQ(client.RpcGetFileCount(session - 1), 1);
    ServerSearchRequest request;
    request.clientNumber = session - 1;
    request.SetText("*");
    request.selection[3] = 1;
    client.RpcSearchRecords(&request);
    ASSERT_EQ(request.matches, 8000);
    total = request.byteTotal;
    clients.push_back(session - 1);
  }
  const std::size_t limit = ServerLibrary::Limits{}.maxPendingBytes;
  // Unbounded, the results alone would be a hundred times the stream.
  ASSERT_GT(static_cast<std::size_t>(total) * clients.size(), 4 * limit);
  EXPECT_LE(library.PendingResultBytes(), limit);
  const std::size_t heapAfter = test_memory::HeapInUse();
  // The extra quarter leaves room for the sessions themselves and the heap's own overhead.
  // Comparing sums avoids an unsigned subtraction, which would wrap if the heap had shrunk.
  EXPECT_LT(heapAfter, heapBefore + limit + limit / 4)
      << (heapAfter - heapBefore) / 1024 << " KiB held";

  // Collects a client's whole result, stopping at the first block that isn't full, and returns its
  // byte count. A fault leaves it as an RpcException, which the caller below expects for the first
  // client.
  const auto fetch = [&](std::int32_t me) {
    auto block = std::make_unique<ServerRecordBlock>();
    std::int32_t got = 0;
    for (;;) {
      const std::int32_t n = client.RpcGetRecordBlock(me, block.get());
      got += n;
      if (n < static_cast<std::int32_t>(kRecordBlockSize)) return got;
    }
  };
  EXPECT_EQ(fetch(clients.back()), total);
  try {
    fetch(clients.front());
    ADD_FAILURE() << "the first result was kept";
  } catch (const RpcException& e) {
    EXPECT_EQ(e.Status(), kFaultResultDropped);
  }
  // The session outlives its dropped result: the same search under the same client number makes a
  // new one, which is now the newest and can be fetched in full.
  ServerSearchRequest again;
  again.clientNumber = clients.front();
  again.SetText("*");
  again.selection[3] = 1;
  client.RpcSearchRecords(&again);
  EXPECT_EQ(fetch(clients.front()), total);
}

}  // namespace
