// Two processes exchange books: the test server program serves its books
// and this process fetches them through the client stubs, over the local
// endpoint and over TCP.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "books/StoredRecord.h"
#include "network/ServerRpcClient.h"
#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program. Handing environ to the child passes on the
// XDG_RUNTIME_DIR set by the test, which therefore has to be set before the server is started.
extern char** environ;

namespace {

using namespace network;

// The server program, its input a pipe that ends it when closed.
class ServerProcess {
 public:
  // Returns once the program has printed its first line or its output has ended, so when Ready()
  // is true the server is already listening.
  explicit ServerProcess(std::vector<std::string> args) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the parent's ends. With in[1] open in the child, its own input would
    // never end and closing it here would not stop the program.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), CORVELLA_TEST_SERVER);
    // argv points into the strings of args, so args may not change between here and the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, CORVELLA_TEST_SERVER, &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = ::fdopen(out[0], "r");
    // The parent has closed its copy of out[1], so a child that exits early gives end of file here
    // instead of an endless wait.
    char line[64] = {};
    if (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr &&
        std::sscanf(line, "ready %d", &port_) == 1) {
      ready_ = true;
    }
  }
  ~ServerProcess() {
    // The order matters: closing the input ends the program's read loop, and only then can waitpid
    // return. The output pipe stays open until the child is gone.
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (output_ != nullptr) std::fclose(output_);
  }
  bool Ready() const { return ready_; }
  std::uint16_t Port() const { return static_cast<std::uint16_t>(port_); }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
  int port_ = 0;
  bool ready_ = false;
};

TEST(TwoProcessTest, ABookServedByOneProcessIsReadByAnother) {
  test_files::TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // Port 0 lets the system choose, and the ready line tells this process which port it became.
  ServerProcess server(
      {"--local", "--port", "0", "--book", "Family=Smith,Jones,Smythe", "--book", "Work=Brown"});
  ASSERT_TRUE(server.Ready());

  for (const std::string text : {"ncalrpc:[QXRpc]", "ncacn_np:localhost[\\\\pipe\\QXRpc]"}) {
    SCOPED_TRACE(text);
    platform::rpc::RpcBinding binding;
    ASSERT_EQ(platform::rpc::RpcBindingFromStringBinding(text, &binding), 0u);
    binding.tcpPort = server.Port();
    ServerRpcClient client(binding);
    std::int32_t session = 0;
    client.RpcOpenSession(&session, "ann", "pc1");
    // The calls after opening take the session number less one.
    const std::int32_t me = session - 1;
    ASSERT_EQ(client.RpcGetFileCount(me), 2);
    ServerFileInfo info;
    // The number goes in as the file number and comes back as the record count. Book 1 is Work,
    // whose single record, Brown, makes it 1 again.
    info.number = 1;
    ASSERT_NE(client.RpcGetFileInfo(me, &info), 0);
    EXPECT_EQ(info.Title(), "Work");
    EXPECT_EQ(info.number, 1);

    ServerSearchRequest request;
    request.clientNumber = me;
    request.fileNumber = 0;
    request.SetText("Sm");
    request.selection[3] = 1;
    client.RpcSearchRecords(&request);
    // Smith and Smythe begin with "Sm"; Jones does not.
    ASSERT_EQ(request.matches, 2);
    auto block = std::make_unique<ServerRecordBlock>();
    const std::int32_t n = client.RpcGetRecordBlock(me, block.get());
    ASSERT_EQ(n, request.byteTotal);
    // Two whole records that pass the record check, newest first.
    std::vector<std::string> names;
    // Records lie end to end, each a fixed header and then as many bytes as the 16-bit value at
    // its offset 30 says. Each is checked against the n - at bytes that remain before its length
    // is used for the step.
    for (std::int32_t at = 0; at < n;) {
      ASSERT_EQ(books::CheckStoredRecord(block->data() + at, static_cast<std::size_t>(n - at)),
                books::ImageCheck::Ok);
      char field[256];
      books::ReadStoredField(block->data() + at, 3, field);
      names.push_back(field);
      at += static_cast<std::int32_t>(books::kRecordHeaderSize +
                                      platform::LoadU16(block->data() + at + 30));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Smythe", "Smith"}));
  }
}

}  // namespace
