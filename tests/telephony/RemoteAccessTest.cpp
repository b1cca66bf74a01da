// Remote access: the record field's parts, PPP dial-ups through pppd
// against a stand-in that records what it was given, and the argument list
// against the real pppd.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// ParseRasField changes the parts it is given in place, so each case starts from known old values
// and the expected row also shows which of them must survive.
TEST(RasFieldTest, NumberUserAndPasswordFromTheField) {
  struct Case {
    const char* field;
    RasFieldParts expected;
  };
  // The field is split at its last separator: "bob\se-cr:et" divides at the colon, although the
  // hyphen is a separator too, as "555-1234" shows. The number keeps the space before the bracket,
  // while the closing bracket and the spaces after it are dropped.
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
    // Built anew in each round, or a value parsed from one field would pass for one left alone by
    // the next.
    RasFieldParts parts{"old", "olduser", "oldpass"};
    telephony::ParseRasField(c.field, parts);
    EXPECT_EQ(parts.number, c.expected.number);
    EXPECT_EQ(parts.user, c.expected.user);
    EXPECT_EQ(parts.password, c.expected.password);
  }
}

// The size counts the terminating zero: RasText<5> takes the four characters of "1234" and refuses
// the five of "12345".
TEST(RasTextTest, FilledWithinItsSize) {
  platform::RasText<5> text;
  EXPECT_TRUE(text.Set("1234"));
  EXPECT_EQ(text.View(), "1234");
  EXPECT_FALSE(text.Set("12345"));
  // A refused text leaves the field empty. It keeps neither the earlier "1234" nor a shortened
  // "1234" from the new one.
  EXPECT_EQ(text.View(), "");
  // An octal escape takes at most three digits, so the literal is '1', a zero byte and '2'. The
  // length 3 is given because a view made from the bare pointer would stop at the zero byte and
  // hold just "1", which fits.
  EXPECT_FALSE(text.Set(std::string_view("1\0002", 3)));
}

class PppTest : public ::testing::Test {
 protected:
  PppTest() {
    const char* path = std::getenv("PATH");
    // Copied at once, because the setenv that follows may make the pointer from getenv invalid.
    oldPath = path != nullptr ? path : "";
    ::setenv("PATH", (standIn.Folder() + ":" + oldPath).c_str(), 1);
  }
  ~PppTest() override { ::setenv("PATH", oldPath.c_str(), 1); }

  // The default password is pa ss"w\rd: a space, a quote and a backslash, the characters that
  // quoting in the secrets file has to get right.
  platform::RasDialParams Params(const std::string& user = "bob",
                                 const std::string& password = "pa ss\"w\\rd") {
    platform::RasDialParams params;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot stand
    // in a function that returns one.
    EXPECT_TRUE(params.phoneNumber.Set("555-1234"));
    EXPECT_TRUE(params.userName.Set(user));
    EXPECT_TRUE(params.password.Set(password));
    params.device = "/dev/ttyS7";
    return params;
  }
  // Fixes the answers about permission and root, so the results do not depend on who runs the
  // tests. Temporary files go to scratch, where a test can check that nothing is left.
  PppOptions Options() {
    PppOptions options;
    options.tempDirectory = scratch.path().string();
    options.mayRunPpp = [] { return true; };
    options.runsAsRoot = [] { return true; };
    return options;
  }

  test_ppp::PppStandIn standIn;
  test_files::TempDir scratch;
  std::string oldPath;
};

// Follows one dial from start to end: the arguments, the secrets file, the chat script, the
// clean-up, the status of the link and the hang-up.
TEST_F(PppTest, DialHandsTheSecretsInAPrivateFileOnlyAndHangsUp) {
  PppRemoteAccess ras(Options());
  // The handle is atomic because another thread may read it while RasDial is still at work, as the
  // hang-up test does.
  std::atomic<HRasConn> conn{0};
  ASSERT_EQ(ras.RasDial(Params(), conn), 0u);
  ASSERT_NE(conn.load(), 0u);
  // The arguments after the program's own name.
  const std::vector<std::string> expected = {
      "nodetach",    "/dev/ttyS7",   "115200",     "modem", "crtscts", "lock",   "noauth",
      "noipdefault", "defaultroute", "usepeerdns", "logfd", "2",       "connect"};
  std::vector<std::string> args = standIn.Args();
  // Thirteen fixed arguments are followed by three that hold paths: the chat command, the word
  // "file" and the path of the secrets file, sixteen in all.
  ASSERT_EQ(args.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 13), expected);
  // The script's name differs from dial to dial, so only the start is compared. "/chat -v -f /" is
  // 13 characters long, and its last slash shows that the script is given by an absolute path.
  EXPECT_EQ(args[13].substr(0, standIn.Folder().size() + 13), standIn.Folder() + "/chat -v -f /");
  EXPECT_EQ(args[14], "file");
  // Other users can read a process's arguments, so the password must not be among them. The piece
  // "pa ss" is looked for because it has no character that quoting would change.
  for (const std::string& a : args) EXPECT_EQ(a.find("pa ss"), std::string::npos) << a;
  // Both values are quoted, and a quote or backslash inside gets a backslash before it, so pa
  // ss"w\rd is written as "pa ss\"w\\rd".
  EXPECT_EQ(standIn.Recorded("secrets"), "user \"bob\"\npassword \"pa ss\\\"w\\\\rd\"\n");
  EXPECT_EQ(standIn.Recorded("mode"), "600\n");
  // A chat script is made of pairs, what to wait for and what to send: the number is dialed once
  // the modem has answered OK.
  EXPECT_NE(standIn.Recorded("chat").find("'OK' 'ATDT555-1234'\n"), std::string::npos);
  // Gone as soon as the link is up, with its folder.
  EXPECT_FALSE(std::filesystem::exists(standIn.Recorded("secrets-path")));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));

  platform::RasConnStatus status;
  ASSERT_EQ(ras.RasGetConnectStatus(conn, &status), 0u);
  EXPECT_EQ(status.state, platform::RASCS_Connected);
  EXPECT_TRUE(standIn.Running());
  EXPECT_EQ(ras.RasHangUp(conn), 0u);
  // Checked with no waiting, so RasHangUp must not return before the process has ended.
  EXPECT_FALSE(standIn.Running());
  EXPECT_EQ(ras.RasGetConnectStatus(conn, &status), platform::RAS_ERROR_INVALID_HANDLE);
}

// pppd takes noauth from a user other than root only through a file in its peers folder, which
// "call" names. The test dials first without that file and then with it.
TEST_F(PppTest, AnotherUserThanRootDialsThroughThePeersOptionsFile) {
  PppOptions options = Options();
  options.runsAsRoot = [] { return false; };
  // The folder does not exist yet, so the first dial finds no options file.
  options.peersFolder = scratch.File("peers");
  PppRemoteAccess notSetUp(options);
  std::atomic<HRasConn> conn{0};
  EXPECT_EQ(notSetUp.RasDial(Params(), conn), platform::RAS_ERROR_NOT_SET_UP);
  EXPECT_EQ(notSetUp.RasGetErrorString(platform::RAS_ERROR_NOT_SET_UP),
            "Remote access is not set up for this user: the administrator must create " +
                options.peersFolder + "/corvella (see the README).");
  // The options file is looked for before pppd is started, so the failed dial leaves no run
  // behind.
  EXPECT_EQ(standIn.Runs(), 0);

  std::filesystem::create_directory(options.peersFolder);
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // the dial looks for it.
  std::ofstream(options.peersFolder + "/corvella") << "noauth\n";
  PppRemoteAccess ras(options);
  ASSERT_EQ(ras.RasDial(Params(), conn), 0u);
  const std::vector<std::string> args = standIn.Args();
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[0], "call");
  EXPECT_EQ(args[1], "corvella");
  // On the command line noauth would make pppd refuse a user other than root, so it has to come
  // from the file alone.
  EXPECT_EQ(std::count(args.begin(), args.end(), "noauth"), 0);
  EXPECT_EQ(ras.RasHangUp(conn), 0u);
}

// A pppd exit status comes back as kRasPppExitBase plus that status, so status 8 gives the base
// plus 8, which RasGetErrorString turns into the text about the modem. Status 99 has no text of
// its own and gets the general one.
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
    EXPECT_EQ(r, platform::kRasPppExitBase + std::stoul(status));
    EXPECT_EQ(ras.RasGetErrorString(r), text);
    // A failed dial must leave no handle, or a caller would take it for a link to hang up.
    EXPECT_EQ(conn.load(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  }
}

// RasDial blocks its thread until the dial is decided, so the hang-up comes from another thread,
// through the handle that the dial stores before it returns.
TEST_F(PppTest, HangUpWhileDialingEndsThatDial) {
  standIn.SetOutcome("hang");
  PppRemoteAccess ras(Options());
  std::atomic<HRasConn> conn{0};
  std::uint32_t result = 0;
  std::thread dial([&] { result = ras.RasDial(Params(), conn); });
  // Waits for both the handle and the process, for at most 200 rounds of 10 ms, about 2 seconds.
  // The handle alone would not show that pppd has started.
  for (int i = 0; i < 200 && (conn.load() == 0 || !standIn.Running()); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(conn.load(), 0u);
  EXPECT_EQ(ras.RasHangUp(conn.load()), 0u);
  // The dialing thread writes result without a lock, so it may be read only after the join.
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
  // The scratch folder is empty, so the search for pppd finds nothing there, whatever the machine
  // has installed.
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
  // For root the real check must say yes. For other users its answer depends on the machine's
  // groups, so nothing is expected of it.
  if (::geteuid() == 0) {
    EXPECT_TRUE(PppRemoteAccess::MayRunPppAsThisUser());
  }
}

// The number goes into the chat script and the user name into the secrets file. A line break or a
// quote there would end the value and start a line of its own, so RasDial refuses such text.
TEST_F(PppTest, WhatCouldChangeTheScriptsIsRefused) {
  PppRemoteAccess ras(Options());
  std::atomic<HRasConn> conn{0};
  platform::RasDialParams params = Params();
  // Set takes this text, so the refusal has to come from RasDial. Written out as it is, the quote
  // would close the dial string and ATH would stand on the next line.
  ASSERT_TRUE(params.phoneNumber.Set("5551234'\nATH"));
  EXPECT_EQ(ras.RasDial(params, conn), platform::RAS_ERROR_BAD_NUMBER);
  EXPECT_EQ(ras.RasDial(Params("bob\nconnect /bin/evil"), conn),
            platform::RAS_ERROR_BAD_CREDENTIALS);
  params = Params();
  params.device = "";
  EXPECT_EQ(ras.RasDial(params, conn), platform::RAS_ERROR_NO_DEVICE);
  EXPECT_EQ(standIn.Runs(), 0);
}

// The real pppd with dryrun: it reads /etc/ppp/options, the arguments and a
// peer's options file, checks them and ends before it would open the line.
// Where the kernel has no PPP (no /dev/ppp) it ends with exit status 4 just
// after the arguments are read, which shows as much for them.
class RealPppdTest : public ::testing::Test {
 protected:
  static constexpr const char* kPppd = "/usr/sbin/pppd";

  void SetUp() override {
    struct stat st {};
    if (::stat(kPppd, &st) != 0)
      GTEST_SKIP() << kPppd << " is not installed: scripts/deps.sh installs the package ppp";
    // A pseudo-terminal gives pppd a real terminal device to check without a modem. O_NOCTTY keeps
    // it from becoming the controlling terminal of the test.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a buffer that a later call may overwrite, so the name is copied into a
    // string. The other side can be opened only after unlockpt.
    device = ::ptsname(master);
  }
  // Runs after a skipped SetUp as well; master is then still -1 and peerFile empty, so there is
  // nothing to undo.
  void TearDown() override {
    if (master >= 0) ::close(master);
    if (!peerFile.empty()) ::unlink(peerFile.c_str());
  }

  // The secrets file as the dial writes it, readable by user (empty: this
  // process's user).
  std::string Secrets(const passwd* user) {
    const std::string path = scratch.File("secrets");
    std::ofstream(path) << PppRemoteAccess::SecretsText("bob", "s3cret");
    ::chmod(path.c_str(), 0600);
    // The folder changes hands along with the file, since a user who cannot pass through the
    // folder cannot open what is in it. Giving files away takes root, and only the root branch
    // passes a user.
    if (user != nullptr) {
      EXPECT_EQ(::chown(scratch.path().c_str(), user->pw_uid, user->pw_gid), 0);
      EXPECT_EQ(::chown(path.c_str(), user->pw_uid, user->pw_gid), 0);
    }
    return path;
  }
  // An empty peer gives the form that root uses, with noauth on the command line; otherwise the
  // peer's file is called. The first element is pppd's own path, which Run needs to start it.
  std::vector<std::string> Args(const std::string& secrets, const std::string& peer) {
    std::vector<std::string> args = PppRemoteAccess::Arguments(
        kPppd, device, "/usr/sbin/chat -v -f /dev/null", secrets, peer);
    args.emplace_back("dryrun");
    return args;
  }
  // Runs args (as user, through runuser, when given); pppd's exit status and
  // what it wrote.
  static int Run(std::vector<std::string> args, const passwd* user, std::string* output) {
    // The "--" ends runuser's own options, so that those after it go to pppd untouched. This comes
    // before argv is built, because the insertion moves the strings that argv points to.
    if (user != nullptr) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", user->pw_name, "--"});
    int out[2];
    if (::pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a full path. It returns the
    // error number instead of setting errno, hence strerror(spawned) below.
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      *output = std::strerror(spawned);
      return -1;
    }
    char buffer[512];
    pollfd fd{out[0], POLLIN, 0};
    // The 10 seconds are for each wait, not for the whole run. The parent has closed its write end
    // by now; otherwise read could not report the end of the output.
    while (::poll(&fd, 1, 10000) > 0) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      // The text is added to what output already holds, so callers clear it between runs.
      output->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == 0) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and counts as -1, like one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static void ExpectAccepted(int status, const std::string& output) {
    EXPECT_TRUE(status == 0 || status == 4) << status << ": " << output;
    EXPECT_EQ(output.find("privilege"), std::string::npos) << output;
  }
  static void ExpectNoauthRefused(int status, const std::string& output) {
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("using the noauth option requires root privilege"), std::string::npos)
        << output;
  }
  // A member of dip other than root who may run pppd, or none.
  static const passwd* DipMember() {
    const passwd* user = ::getpwnam("dialer");
    const group* dip = ::getgrnam("dip");
    if (user == nullptr || dip == nullptr) return nullptr;
    // gr_mem lists the users added to the group, usually without those who have it as their
    // primary group, so the user's own group id is compared afterwards.
    for (char** member = dip->gr_mem; *member != nullptr; ++member)
      if (std::string(*member) == user->pw_name) return user;
    return user->pw_gid == dip->gr_gid ? user : nullptr;
  }

  test_files::TempDir scratch;
  int master = -1;
  std::string device;
  std::string peerFile;
};

// Which checks run depends on who runs the test: root, a user who may not start pppd, or a member
// of dip.
TEST_F(RealPppdTest, AcceptsTheArgumentsOfRootAndOfAMemberOfDip) {
  std::string output;
  if (::geteuid() == 0) {
    // output is passed on by reference, so the text that Run adds is there when the check reads
    // it, whichever argument is evaluated first.
    ExpectAccepted(Run(Args(Secrets(nullptr), ""), nullptr, &output), output);
    const passwd* dialer = DipMember();
    if (dialer == nullptr) {
      std::cout << "No user dialer in group dip: the dial of a user other than root is not "
                   "tried here.\n";
      return;
    }
    // What the administrator sets up, under a name of the test's own.
    const std::string peer = "corvella-test-" + std::to_string(::getpid());
    // Noted before the file is created, so TearDown removes it even when an assertion below ends
    // the test early.
    peerFile = "/etc/ppp/peers/" + peer;
    {
      std::ofstream file(peerFile);
      file << "noauth\n";
      ASSERT_TRUE(file.good()) << peerFile;
    }
    const group* dip = ::getgrnam("dip");
    ASSERT_EQ(::chown(peerFile.c_str(), 0, dip->gr_gid), 0);
    // Root owns the file and the group dip may only read it, so a member can use these options but
    // not change them.
    ASSERT_EQ(::chmod(peerFile.c_str(), 0640), 0);
    const std::string secrets = Secrets(dialer);
    output.clear();
    ExpectAccepted(Run(Args(secrets, peer), dialer, &output), output);
    // The arguments root would use are refused from anyone else.
    output.clear();
    ExpectNoauthRefused(Run(Args(secrets, ""), dialer, &output), output);
    return;
  }
  if (!PppRemoteAccess::MayRunPppAsThisUser()) {
    // Neither root nor in dip: pppd cannot even be started, and a dial says so.
    EXPECT_EQ(Run(Args(Secrets(nullptr), "corvella"), nullptr, &output), -1);
    // Made with the default options, so the real check of this user decides and not a fixed
    // answer.
    PppRemoteAccess ras;
    platform::RasDialParams params;
    ASSERT_TRUE(params.phoneNumber.Set("5551234"));
    params.device = device;
    std::atomic<HRasConn> conn{0};
    EXPECT_EQ(ras.RasDial(params, conn), platform::RAS_ERROR_NOT_PERMITTED);
    return;
  }
  // A member of dip.
  const std::string secrets = Secrets(nullptr);
  ExpectNoauthRefused(Run(Args(secrets, ""), nullptr, &output), output);
  // access asks for the real user of this process, so a file that exists but cannot be read counts
  // as not set up.
  if (::access("/etc/ppp/peers/corvella", R_OK) == 0) {
    output.clear();
    ExpectAccepted(Run(Args(secrets, "corvella"), nullptr, &output), output);
  } else {
    std::cout << "/etc/ppp/peers/corvella is not set up: a dial says so.\n";
    PppRemoteAccess ras;
    platform::RasDialParams params;
    ASSERT_TRUE(params.phoneNumber.Set("5551234"));
    params.device = device;
    std::atomic<HRasConn> conn{0};
    EXPECT_EQ(ras.RasDial(params, conn), platform::RAS_ERROR_NOT_SET_UP);
  }
}

}  // namespace
