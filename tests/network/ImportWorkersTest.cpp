// The client thread and the import workers against servers in this process:
// what reaches the page, late answers after time-outs, a changed server
// name, a server that forgot the session, and hostile servers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "network/ImportWorkers.h"
#include "tests/network/TestServer.h"
#include "tests/support/TempDir.h"

namespace {

using namespace network;

// Records what the workers do to the page.
class RecordingPage : public ImportPageWindow {
 public:
  // Each override takes the mutex because worker code may call from another thread; the tests read
  // the fields without it, right after a worker function has returned.
  void ShowBox(std::string text, std::string caption, platform::MessageIcon) override {
    std::lock_guard lock(mutex);
    // Caption and text become one string, so a test compares both at once: "Search" with its
    // message gives "Search: No records match search request.", while an empty caption leaves the
    // bare text.
    boxes.push_back(caption.empty() ? text : caption + ": " + text);
  }
  void EnableListFiles(bool enable) override {
    std::lock_guard lock(mutex);
    listEnabled = enable;
  }
  void ListFiles() override {
    std::lock_guard lock(mutex);
    ++listRequests;
  }
  void ShowFiles(std::vector<std::string> l) override {
    std::lock_guard lock(mutex);
    lines = std::move(l);
  }
  void ShowFields(std::vector<std::string> n) override {
    std::lock_guard lock(mutex);
    names = std::move(n);
  }
  void AddRetrieved(std::vector<std::uint8_t> s, std::int32_t count) override {
    std::lock_guard lock(mutex);
    // A new result replaces the earlier one, so after two searches the stream and count describe
    // the later delivery only.
    stream = std::move(s);
    recordCount = count;
  }

  std::mutex mutex;
  std::vector<std::string> boxes;
  bool listEnabled = false;
  int listRequests = 0;
  std::vector<std::string> lines;
  std::vector<std::string> names;
  std::vector<std::uint8_t> stream;
  // The value -1 tells "nothing was handed over" apart from a delivery of zero records.
  std::int32_t recordCount = -1;
};

using network_test::TestServer;

// Gives each test its own runtime directory, page and client. The worker functions are called
// directly on the test's thread, so their effects on the page can be checked as soon as they
// return. Servers are locals of the test body and therefore end before the fixture's client does.
class ImportWorkersTest : public ::testing::Test {
 protected:
  // The last argument overwrites an inherited value, so every test points at its own directory. It
  // must be set before the test body starts a server.
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
  // The client is given the name and port first, then the worker connects under the same name.
  // Calling this again plays a second Find on the same client, which may still hold a session.
  void Connect(TestServer& server, const std::string& name = "local") {
    client.SetServer(name, server.port);
    ConnectServerThread(client, page, name);
  }
  // All other entries stay zero, so a search looks in field 3 alone, the one the test records fill
  // with last names.
  std::array<std::int32_t, kServerFieldCount> LastName() {
    std::array<std::int32_t, kServerFieldCount> selection{};
    selection[3] = 1;
    return selection;
  }

  test_files::TempDir runtime_;
  RecordingPage page;
  RpcClientThread client{{"ann", "pc1"}, 0};
};

TEST_F(ImportWorkersTest, FindListChooseAndSearch) {
  TestServer server;
  server.host.AddBook("Home", {{{1, "Ann"}, {3, "Smith"}}, {{1, "Bob"}, {3, "Jones"}}});
  server.host.AddBook("Work", {});
  Connect(server);
  EXPECT_TRUE(page.boxes.empty());
  EXPECT_TRUE(page.listEnabled);
  EXPECT_EQ(page.listRequests, 1);
  ListServerFilesThread(client, page);
  // A line is the record count, a tab and the title; a book without records is still listed.
  EXPECT_EQ(page.lines, (std::vector<std::string>{"2\tHome", "0\tWork"}));
  GetServerFieldsThread(client, page, 0);
  ASSERT_EQ(page.names.size(), 30u);
  EXPECT_EQ(page.names[3], "Last");
  SearchServerThread(client, page, 0, LastName(), "Jo");
  EXPECT_EQ(page.recordCount, 1);
  // Of the two records only Jones matches "Jo", so the stream must be exactly as long as that one
  // record's image.
  EXPECT_EQ(page.stream.size(), test_books::RecordImage({{1, "Bob"}, {3, "Jones"}}).size());

  // Find again: a ping keeps the session, no second one is opened.
  Connect(server);
  EXPECT_EQ(server.hostile.sessions.load(), 1);
  // One ping after two connects also shows that the first connect, having no session yet, sent
  // none.
  EXPECT_EQ(server.hostile.pings.load(), 1);
  EXPECT_EQ(page.listRequests, 2);

  SearchServerThread(client, page, 0, LastName(), "Zz");
  // Comparing the whole list also proves that none of the earlier steps showed a box.
  EXPECT_EQ(page.boxes, (std::vector<std::string>{"Search: No records match search request."}));
}

// The server closes an association after 300 ms of rest and each pause lasts 600 ms, so every step
// after a pause has to bind again while keeping the session it had.
TEST_F(ImportWorkersTest, AUserWhoPausesPastTheServersIdleBoundCarriesOn) {
  platform::rpc::RpcServer::Limits limits;
  limits.idleMs = 300;
  for (const char* name : {"local", "127.0.0.1"}) {
    SCOPED_TRACE(name);
    TestServer server({}, true, limits);
    server.host.AddBook("Home", {{{1, "Ann"}, {3, "Smith"}}, {{1, "Bob"}, {3, "Jones"}}});
    // A new client for each name starts without a session, so one opened session is the right
    // count for each server.
    RpcClientThread user({"ann", "pc1"}, 0);
    user.SetServer(name, server.port);
    ConnectServerThread(user, page, name);
    ListServerFilesThread(user, page);
    // Each step after the server has closed the resting association.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    GetServerFieldsThread(user, page, 0);
    ASSERT_EQ(page.names.size(), 30u);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    SearchServerThread(user, page, 0, LastName(), "Jo");
    EXPECT_EQ(page.recordCount, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ConnectServerThread(user, page, name);
    // Still one session after three pauses: losing the association must not be mistaken for losing
    // the session.
    EXPECT_EQ(server.hostile.sessions.load(), 1);
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(page.boxes.empty()) << page.boxes.front();
  }
}

TEST_F(ImportWorkersTest, LateAnswerOfATimedOutSearchLandsNowhere) {
  TestServer server("slow-search");
  server.host.AddBook("Home", {{{3, "Smith"}}, {{3, "Smythe"}}, {{3, "Jones"}}});
  Connect(server);
  ListServerFilesThread(client, page);
  // Lowered only after the listing, so just the search is affected: 300 ms runs out well before
  // the server's 1.5 seconds.
  client.Timeouts().data = 300;
  SearchServerThread(client, page, 0, LastName(), "Sm");  // 2 matches, too late
  EXPECT_EQ(page.boxes, (std::vector<std::string>{"Retrieve: Error searching server."}));
  EXPECT_EQ(page.recordCount, -1);

  // The next search waits long enough; the first one's answer arrives while
  // it waits and must not be taken for its own.
  client.Timeouts().data = 10000;
  SearchServerThread(client, page, 0, LastName(), "Jo");
  // Smith and Smythe would make 2, Jones makes 1, so a count of 2 here would mean the late answer
  // was taken.
  EXPECT_EQ(page.recordCount, 1);
  EXPECT_EQ(page.stream.size(), test_books::RecordImage({{3, "Jones"}}).size());
}

// The first connect has no session to ping and is not delayed. The second one's ping times out,
// and the client opens a new session without showing the user a box. The late ping answer must not
// end up as the new session's id.
TEST_F(ImportWorkersTest, ATimedOutPingOpensANewSessionWhoseAnswerIsItsOwn) {
  TestServer server("slow-ping");
  server.host.AddBook("Home", {});
  Connect(server);
  ASSERT_NE(client.SessionId(), 0);
  const std::int32_t first = client.SessionId();
  Connect(server);  // the ping answers after 1.5 s, past its 1 s
  EXPECT_EQ(server.hostile.sessions.load(), 2);
  EXPECT_NE(client.SessionId(), 0);
  EXPECT_NE(client.SessionId(), first);
  EXPECT_TRUE(page.boxes.empty());
  EXPECT_EQ(page.listRequests, 2);
}

// Both servers run to the end of the test, so a client still bound to the first would get a valid
// answer, "0\tHere". The different titles reveal which server replied.
TEST_F(ImportWorkersTest, AnotherServerNameBindsToThatServer) {
  TestServer here;
  here.host.AddBook("Here", {});
  TestServer there("", false);
  there.host.AddBook("There", {});
  Connect(here, "local");
  ListServerFilesThread(client, page);
  EXPECT_EQ(page.lines, (std::vector<std::string>{"0\tHere"}));
  Connect(there, "localhost");
  EXPECT_EQ(there.hostile.sessions.load(), 1);
  ListServerFilesThread(client, page);
  EXPECT_EQ(page.lines, (std::vector<std::string>{"0\tThere"}));
  EXPECT_TRUE(page.boxes.empty());
}

TEST_F(ImportWorkersTest, AServerThatForgotTheSessionGetsANewOneOnTheNextFind) {
  TestServer server;
  server.host.AddBook("Home", {});
  Connect(server);
  // Other clients' sessions push ours out.
  for (std::size_t i = 0; i < ServerLibrary::kMaxSessions; ++i) {
    std::int32_t id = 0;
    // Called on the library itself, not through the client. Our session is the oldest, so the last
    // of these kMaxSessions calls pushes it out.
    server.library.RpcOpenSession(&id, "other", "pc");
  }
  // A ping carries no session number, so it cannot show that the session is gone, and the client
  // keeps its old one until the listing fails.
  Connect(server);  // the ping still answers
  ListServerFilesThread(client, page);
  EXPECT_EQ(page.boxes, (std::vector<std::string>{"Error connecting to server."}));
  page.boxes.clear();
  // This works only if the failed listing made the client give up its session; otherwise the ping
  // would succeed again and the listing would fail as before.
  Connect(server);
  ListServerFilesThread(client, page);
  EXPECT_TRUE(page.boxes.empty());
  EXPECT_EQ(page.lines, (std::vector<std::string>{"0\tHome"}));
}

TEST_F(ImportWorkersTest, NoServerAndBadNames) {
  client.SetServer("local", 1);
  ConnectServerThread(client, page, "local");
  EXPECT_EQ(page.boxes, (std::vector<std::string>{"Error locating Corvella server on local"}));
  EXPECT_FALSE(page.listEnabled);
}

// Each mode names the last box it must lead to. Bad file counts fail at the listing, bad totals at
// the search, and bad pieces while the records are fetched; in no case may record bytes reach the
// page.
TEST_F(ImportWorkersTest, HostileServersGiveErrorsNeverWrongNumbers) {
  const struct {
    const char* mode;
    const char* box;
  } cases[] = {
      {"huge-count", "Error connecting to server."},
      {"negative-count", "Error connecting to server."},
      {"negative-total", "Retrieve: Error searching server."},
      {"huge-total", "Retrieve: Error searching server."},
      {"endless", "Retrieve: Error retrieving from server."},
      {"oversize-piece", "Retrieve: Error retrieving from server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // A fresh page and client for each mode keep one mode's boxes, session and binding out of the
    // next.
    RecordingPage hostilePage;
    RpcClientThread hostileClient({"ann", "pc1"}, 0);
    TestServer server(c.mode);
    server.host.AddBook("Home", {{{3, "Smith"}}});
    hostileClient.SetServer("local", server.port);
    ConnectServerThread(hostileClient, hostilePage, "local");
    ListServerFilesThread(hostileClient, hostilePage);
    // The two count modes already fail at the listing, and their box must stay the last one, so no
    // search follows.
    if (std::string(c.mode).find("count") == std::string::npos) {
      SearchServerThread(hostileClient, hostilePage, 0, LastName(), "Sm");
    }
    // Must stop the test on failure, since back() on an empty list is undefined.
    ASSERT_FALSE(hostilePage.boxes.empty());
    EXPECT_EQ(hostilePage.boxes.back(), c.box);
    EXPECT_TRUE(hostilePage.stream.empty());
    if (std::string(c.mode) == "endless") {
      // One full piece per 16384 announced bytes and one more, then it stops.
      EXPECT_EQ(server.hostile.blockCalls.load(), 1);
    }
  }
}

// The server fills titles and names with letters and no zero, so the reader has to stop at the
// field's own bound. Exact lengths catch both a read into the neighbouring bytes and a cut made
// too early.
TEST_F(ImportWorkersTest, TextsWithoutTerminatorsAreCut) {
  TestServer server("long-texts");
  server.host.AddBook("Home", {});
  Connect(server);
  ListServerFilesThread(client, page);
  ASSERT_EQ(page.lines.size(), 1u);
  EXPECT_EQ(page.lines[0], "0\t" + std::string(179, 'T'));
  GetServerFieldsThread(client, page, 0);
  ASSERT_EQ(page.names.size(), 30u);
  for (const std::string& name : page.names) EXPECT_EQ(name, std::string(19, 'F'));
}

}  // namespace
