// Server names to bindings: "local" in any case over the local endpoint,
// other names over TCP on the port of the settings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/Settings.h"
#include "network/ServerBinding.h"
#include "resources/StringTable.h"
#include "tests/support/TempDir.h"

namespace {

using namespace network;

// Takes each name through both steps, from name to binding text and from text to binding. A name
// can be refused at either step, as the two names after the loop show.
TEST(ServerBindingTest, LocalInAnyCaseAndOtherNamesAsTyped) {
  const struct {
    const char* name;
    const char* binding;
  } cases[] = {
      {"local", "ncalrpc:[QXRpc]"},
      {"LOCAL", "ncalrpc:[QXRpc]"},
      {"LoCaL", "ncalrpc:[QXRpc]"},
      {"books-host", "ncacn_np:books-host[\\\\pipe\\QXRpc]"},
      {"localhost", "ncacn_np:localhost[\\\\pipe\\QXRpc]"},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_EQ(RpcComposeBinding(c.name, &text), 0u) << c.name;
    EXPECT_EQ(text, c.binding);
    platform::rpc::RpcBinding binding;
    EXPECT_EQ(RpcBindServer(text, 5000, &binding), 0u) << c.name;
    // The port is stored whatever the transport, so the local bindings carry it as well.
    EXPECT_EQ(binding.tcpPort, 5000);
  }
  std::string text;
  // Brackets set off the endpoint in a binding text, so a name that contains them is refused
  // before a text is made. The blank in "two words" gets through this step and is refused by the
  // next.
  EXPECT_NE(RpcComposeBinding("a[b]", &text), 0u);
  ASSERT_EQ(RpcComposeBinding("two words", &text), 0u);
  platform::rpc::RpcBinding binding;
  EXPECT_NE(RpcBindServer(text, 5000, &binding), 0u);
}

TEST(ServerBindingTest, PortComesFromTheSettings) {
  test_files::TempDir home;
  ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  // The temporary home holds no settings yet, so the default port is used.
  EXPECT_EQ(ServerTcpPort(), platform::rpc::kDefaultTcpPort);
  CSettings().PutInt(StringId::kSettingsSection, StringId::kServerPort, 6123);
  EXPECT_EQ(ServerTcpPort(), 6123);
  // Beyond 65535, the highest TCP port. The setting is dropped for the default; cutting it to 16
  // bits would have given 70000 - 65536 = 4464.
  CSettings().PutInt(StringId::kSettingsSection, StringId::kServerPort, 70000);
  EXPECT_EQ(ServerTcpPort(), platform::rpc::kDefaultTcpPort);
}

}  // namespace
