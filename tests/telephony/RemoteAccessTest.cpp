// Remote access: the record field's parts, and PPP dial-ups through pppd
// against a stand-in that records what it was given.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/RemoteAccess.h"
#include "platform/services/PppRemoteAccess.h"
#include "telephony/RasField.h"
#include "tests/support/PppStandIn.h"

namespace {

using namespace std::chrono_literals;
using platform::HRasConn;
using platform::services::PppOptions;
using platform::services::PppRemoteAccess;
using telephony::RasFieldParts;

// The last separator in the bracketed text divides user from password: in "bob\se-cr:et" the
// hyphen stays in the user and the colon splits off "et". Text before the bracket is the number,
// including its trailing space, while the closing bracket and any spaces after it belong to no
// part.
TEST(RasFieldTest, NumberUserAndPasswordFromTheField) {
  struct Case {
    const char* field;
    RasFieldParts expected;
  };
  const Case cases[] = {
      {"555 1234 [bob:secret]", {"555 1234 ", "bob", "secret"}},
      {"5551234[bob\\se-cr:et]  ", {"5551234", "bob\\se-cr", "et"}},
      // A password with a separator: the rest joins the user.
      {"5551234 [bob:pa ss]", {"5551234 ", "bob:pa", "ss"}},
      // No bracket: only the password changes.
      {"555-1234", {"old", "olduser", "1234"}},
      // No separator: nothing changes.
      {"5551234", {"old", "olduser", "oldpass"}},
      {"", {"old", "olduser", "oldpass"}},
      {"]]]", {"old", "olduser", "oldpass"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Starting from recognisable old values tells a part that was left alone from one that was
    // cleared or overwritten.
    RasFieldParts parts{"old", "olduser", "oldpass"};
    telephony::ParseRasField(c.field, parts);
    EXPECT_EQ(parts.number, c.expected.number);
    EXPECT_EQ(parts.user, c.expected.user);
    EXPECT_EQ(parts.password, c.expected.password);
  }
}

// The size counts the terminator, so RasText<5> takes four characters. A fifth makes Set fail and
// empties the text instead of cutting it short, so a caller that ignores the result is left with
// no partial number or name.
TEST(RasTextTest, FilledWithinItsSize) {
  platform::RasText<5> text;
  EXPECT_TRUE(text.Set("1234"));
  EXPECT_EQ(text.View(), "1234");
  EXPECT_FALSE(text.Set("12345"));
  EXPECT_EQ(text.View(), "");
  // The escape \000 ends after three octal digits, so the literal is '1', a zero byte and '2'. The
  // explicit length of 3 is needed because a conversion from a plain pointer would stop at the
  // zero and pass just "1".
  EXPECT_FALSE(text.Set(std::string_view("1\0002", 3)));
}

class PppTest : public ::testing::Test {
 protected:
  PppTest() {
    const char* path = std::getenv("PATH");
    oldPath = path != nullptr ? path : "";
    ::setenv("PATH", (standIn.Folder() + ":" + oldPath).c_str(), 1);
  }
  ~PppTest() override { ::setenv("PATH", oldPath.c_str(), 1); }

  // The default password holds a space, a quote and a backslash, the characters that show whether
  // the secrets file is quoted properly.
  platform::RasDialParams Params(const std::string& user = "bob",
                                 const std::string& password = "pa ss\"w\\rd") {
    platform::RasDialParams params;
    EXPECT_TRUE(params.phoneNumber.Set("555-1234"));
    EXPECT_TRUE(params.userName.Set(user));
    EXPECT_TRUE(params.password.Set(password));
    params.device = "/dev/ttyS7";
    return params;
  }
  // The permission check is replaced so that the tests don't depend on the account they run under.
  // Temporary files go to the scratch folder, where a test can tell by its being empty that
  // nothing was left behind.
  PppOptions Options() {
    PppOptions options;
    options.tempDirectory = scratch.path().string();
    options.mayRunPpp = [] { return true; };
    return options;
  }

  test_ppp::PppStandIn standIn;
  test_files::TempDir scratch;
  std::string oldPath;
};

TEST_F(PppTest, DialHandsTheSecretsInAPrivateFileOnlyAndHangsUp) {
  PppRemoteAccess ras(Options());
  std::atomic<HRasConn> conn{0};
  ASSERT_EQ(ras.RasDial(Params(), conn), 0u);
  ASSERT_NE(conn.load(), 0u);
  // The arguments after the program's own name.
  const std::vector<std::string> expected = {
      "nodetach",    "/dev/ttyS7",   "115200",     "modem", "crtscts", "lock",   "noauth",
      "noipdefault", "defaultroute", "usepeerdns", "logfd", "2",       "connect"};
  std::vector<std::string> args = standIn.Args();
  // After the 13 fixed arguments come three that vary: the command for connect, the word "file"
  // and the file's path.
  ASSERT_EQ(args.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 13), expected);
  // "/chat -v -f /" is 13 characters long, so the comparison stops at the first slash of the
  // script's path, whose remainder differs from run to run.
  EXPECT_EQ(args[13].substr(0, standIn.Folder().size() + 13), standIn.Folder() + "/chat -v -f /");
  EXPECT_EQ(args[14], "file");
  // A process's arguments can be read by other users of the machine, so the password must not
  // appear in any of them.
  for (const std::string& a : args) EXPECT_EQ(a.find("pa ss"), std::string::npos) << a;
  // Inside the quotes, a quote and a backslash each get a backslash in front: pa ss"w\rd is
  // written as pa ss\"w\\rd.
  EXPECT_EQ(standIn.Recorded("secrets"), "user \"bob\"\npassword \"pa ss\\\"w\\\\rd\"\n");
  EXPECT_EQ(standIn.Recorded("mode"), "600\n");
  EXPECT_NE(standIn.Recorded("chat").find("'OK' 'ATDT555-1234'\n"), std::string::npos);
  // Gone as soon as the link is up, with its folder.
  EXPECT_FALSE(std::filesystem::exists(standIn.Recorded("secrets-path")));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

  platform::RasConnStatus status;
  ASSERT_EQ(ras.RasGetConnectStatus(conn, &status), 0u);
  EXPECT_EQ(status.state, platform::RASCS_Connected);
  EXPECT_TRUE(standIn.Running());
  EXPECT_EQ(ras.RasHangUp(conn), 0u);
  EXPECT_FALSE(standIn.Running());
  // Hanging up retires the handle, so a later status query is an error and not a disconnected
  // state.
  EXPECT_EQ(ras.RasGetConnectStatus(conn, &status), platform::RAS_ERROR_INVALID_HANDLE);
}

TEST_F(PppTest, ExitStatusesBecomeErrorTexts) {
  PppRemoteAccess ras(Options());
  const std::pair<const char*, const char*> cases[] = {
      {"8", "The modem did not connect: the line is busy, there is no answer or no dial tone."},
      {"19", "The user name or password was not accepted."},
      {"7", "The modem's port could not be opened."},
      {"6", "The modem's port is in use."},
      {"16", "The remote computer hung up."},
      {"99", "The connection failed."},
  };
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    standIn.SetOutcome(status);
    std::atomic<HRasConn> conn{0};
    const std::uint32_t r = ras.RasDial(Params(), conn);
    // The error is the exit status added to a base, which lets RasGetErrorString work back to a
    // text from the number alone. Status 99 stands for those without a text of their own.
    EXPECT_EQ(r, platform::kRasPppExitBase + std::stoul(status));
    EXPECT_EQ(ras.RasGetErrorString(r), text);
    EXPECT_EQ(conn.load(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  }
}

TEST_F(PppTest, HangUpWhileDialingEndsThatDial) {
  standIn.SetOutcome("hang");
  PppRemoteAccess ras(Options());
  std::atomic<HRasConn> conn{0};
  std::uint32_t result = 0;
  std::thread dial([&] { result = ras.RasDial(Params(), conn); });
  // Waits up to 200 times 10 ms, about two seconds, for both the handle and the running process.
  // Hanging up earlier would test a different moment of the dial.
  for (int i = 0; i < 200 && (conn.load() == 0 || !standIn.Running()); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(conn.load(), 0u);
  EXPECT_EQ(ras.RasHangUp(conn.load()), 0u);
  // The join must come before result is read: it is a plain variable written by the dialing
  // thread.
  dial.join();
  EXPECT_EQ(result, platform::RAS_ERROR_CANCELLED);
  EXPECT_FALSE(standIn.Running());
  EXPECT_EQ(standIn.Runs(), 1);

  // Cancelled before there was a handle: the dial ends at once.
  std::atomic<HRasConn> early{platform::kRasConnCancelled};
  EXPECT_EQ(ras.RasDial(Params(), early), platform::RAS_ERROR_CANCELLED);
  EXPECT_FALSE(standIn.Running());
}

TEST_F(PppTest, WithoutPppdOrPermissionRemoteAccessIsNotAvailable) {
  PppOptions none = Options();
  none.searchPath = {scratch.path().string()};
  PppRemoteAccess missing(none);
  std::atomic<HRasConn> conn{0};
  EXPECT_EQ(missing.RasDial(Params(), conn), platform::RAS_ERROR_PPP_MISSING);
  EXPECT_EQ(missing.RasGetErrorString(platform::RAS_ERROR_PPP_MISSING),
            "Remote access is not available: pppd is not installed.");

  PppOptions refused = Options();
  refused.mayRunPpp = [] { return false; };
  PppRemoteAccess notPermitted(refused);
  EXPECT_EQ(notPermitted.RasDial(Params(), conn), platform::RAS_ERROR_NOT_PERMITTED);
  EXPECT_EQ(notPermitted.RasGetErrorString(platform::RAS_ERROR_NOT_PERMITTED),
            "Remote access is not available: only root and members of the group dip may run "
            "pppd.");
  EXPECT_EQ(standIn.Runs(), 0);
  // Only root's answer is known in advance; for other users it depends on the groups of the
  // account running the test.
  if (::geteuid() == 0) {
    EXPECT_TRUE(PppRemoteAccess::MayRunPppAsThisUser());
  }
}

TEST_F(PppTest, WhatCouldChangeTheScriptsIsRefused) {
  PppRemoteAccess ras(Options());
  std::atomic<HRasConn> conn{0};
  platform::RasDialParams params = Params();
  // The number sits between single quotes on a line of the chat script, so a quote would end that
  // word early and a line break would begin a new script line.
  ASSERT_TRUE(params.phoneNumber.Set("5551234'\nATH"));
  EXPECT_EQ(ras.RasDial(params, conn), platform::RAS_ERROR_BAD_NUMBER);
  // The secrets file has one option to a line, so a line break in the user name would add an
  // option to it.
  EXPECT_EQ(ras.RasDial(Params("bob\nconnect /bin/evil"), conn),
            platform::RAS_ERROR_BAD_CREDENTIALS);
  params = Params();
  params.device = "";
  EXPECT_EQ(ras.RasDial(params, conn), platform::RAS_ERROR_NO_DEVICE);
  EXPECT_EQ(standIn.Runs(), 0);
}

}  // namespace
