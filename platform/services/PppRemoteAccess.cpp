/*
 * Dials PPP links by running pppd with a chat script and turns its log and exit status into remote
 * access codes. RasDial() blocks its thread: it checks the set-up, writes the script and
 * credentials to a private folder, starts pppd and watches its log until the link is up or the
 * attempt ends. Running and established dials sit in connections_, guarded by mutex_, and changed_
 * announces changes to it. While an entry is dialing, RasDial() alone removes it and RasHangUp()
 * only marks and signals; once connected, RasHangUp() removes it and ends pppd.
 */
#include "platform/services/PppRemoteAccess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace platform::services {

namespace {

// Looked for in pppd's log as the sign that the link is up; it has to match pppd's wording to the
// letter, two blanks included, or a good link is taken for a timeout.
constexpr std::string_view kLinkUp = "local  IP address";

// write() may take only part of the bytes, so it is repeated with the rest. A signal is no
// failure, but a result of 0 is, so the loop cannot spin without progress.
bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file of mode 0600 holding bytes.
bool WritePrivateFile(const std::string& path, std::string_view bytes) {
  // O_EXCL makes this fail if the name already exists, even as a symbolic link, so nothing already
  // there is written to.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The umask may have taken bits away from the mode given to open(); this sets it exactly. A file
  // left half written goes with its folder.
  const bool ok = ::fchmod(fd, 0600) == 0 && WriteWhole(fd, bytes);
  ::close(fd);
  return ok;
}

// Only characters that need no quoting where pppd hands the path to a shell.
bool PlainPath(std::string_view path) {
  for (const char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return !path.empty();
}

// The form pppd reads in an options file: a"b\c becomes "a\"b\\c".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The private folder and its files, removed when this goes.
class PrivateFolder {
 public:
  explicit PrivateFolder(std::string base) {
    // The folder's path becomes part of the connect command, which pppd gives to a shell, so a
    // base with a blank or a quote is replaced.
    if (!PlainPath(base)) base = "/tmp";
    std::string pattern = base + "/corvella-ppp-XXXXXX";
    // mkdtemp fills in the X's in place and creates the folder for its owner only. On failure
    // path_ stays empty, which is what RasDial() tests.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() { Remove(); }
  void Remove() {
    // Lets Remove() run twice: RasDial() calls it early and the destructor calls it again.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

PppRemoteAccess::PppRemoteAccess(PppOptions options) : options_(std::move(options)) {}

PppRemoteAccess::~PppRemoteAccess() {
  // The handles are collected first because RasHangUp() locks mutex_ itself and erases from the
  // map being walked.
  std::vector<HRasConn> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, connection] : connections_) all.push_back(handle);
  }
  for (HRasConn h : all) RasHangUp(h);
  // A dial still running ends once its pppd has gone.
  std::unique_lock lock(mutex_);
  // Connected entries are gone by now; this waits for dialing ones, which RasHangUp() only marked
  // and RasDial() erases.
  changed_.wait_for(lock, std::chrono::seconds(5), [this] { return connections_.empty(); });
}

// A quote or a line break is refused, so the number cannot end the quoted ATD string that
// ChatScript() puts it in.
bool PppRemoteAccess::DialableNumber(std::string_view number) {
  if (number.empty()) return false;
  for (const char c : number) {
    const bool ok = (c >= '0' && c <= '9') || c == '*' || c == '#' || c == ',' || c == 'W' ||
                    c == 'P' || c == 'T' || c == '!' || c == '@' || c == ' ' || c == '-' ||
                    c == '(' || c == ')';
    if (!ok) return false;
  }
  return true;
}

// Control characters are refused because a line break would start another option in the secrets
// file. The cast matters where char is signed: byte 0xE9 would be -23, below 0x20, and accented
// letters would be turned away. Empty text passes.
bool PppRemoteAccess::PassableText(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// The script is a list of pairs, text to expect and text to send. The ABORT lines come first so
// that they hold for the whole dialogue. The empty expectation sends ATZ at once; for 555 with
// tone dialing, OK is then answered with ATDT555, and CONNECT ends the script with nothing more to
// say. TIMEOUT gives each expected reply 60 seconds.
std::string PppRemoteAccess::ChatScript(std::string_view number, bool tone) {
  std::string script;
  for (const char* abort : {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE", "ERROR"})
    script += "ABORT '" + std::string(abort) + "'\n";
  script += "TIMEOUT 60\n'' 'ATZ'\n'OK' 'ATD";
  script += tone ? "T" : "P";
  script += std::string(number) + "'\n'CONNECT' ''\n";
  return script;
}

// Passed in a file because a command line can be read by other users of the system. An empty value
// writes no line, so the file may be empty.
std::string PppRemoteAccess::SecretsText(std::string_view user, std::string_view password) {
  std::string text;
  if (!user.empty()) text += "user " + Quoted(user) + "\n";
  if (!password.empty()) text += "password " + Quoted(password) + "\n";
  return text;
}

bool PppRemoteAccess::MayRunPppAsThisUser() {
  if (::geteuid() == 0) return true;
  // getgrnam's result is shared by every thread; the dialing worker and the
  // page both ask.
  group entry{};
  group* dip = nullptr;
  std::vector<char> buffer(16384);
  int error = 0;
  // ERANGE means that the entry did not fit. The buffer doubles from 16 KB and the last try is
  // made with 16 MB.
  while ((error = ::getgrnam_r("dip", &entry, buffer.data(), buffer.size(), &dip)) == ERANGE &&
         buffer.size() < (1u << 24))
    buffer.resize(buffer.size() * 2);
  // A missing group is not an error to getgrnam_r: it returns 0 and leaves dip null.
  if (error != 0 || dip == nullptr) return false;
  // Tested separately because getgroups() need not include the effective group.
  if (::getegid() == dip->gr_gid) return true;
  // With a size of 0 getgroups() only returns the count.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  // If the second call fails, got is -1 and the loop does not run.
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == dip->gr_gid) return true;
  return false;
}

// A peer means that pppd runs for an ordinary user: "call" then reads the options prepared under
// that name. nodetach keeps pppd our direct child, so that waitpid() sees its end, and logfd 2
// sends its log to standard error, which RasDial() has pointed at the log file.
std::vector<std::string> PppRemoteAccess::Arguments(const std::string& pppd,
                                                   const std::string& device,
                                                   const std::string& connect,
                                                   const std::string& secrets,
                                                   const std::string& peer) {
  std::vector<std::string> args = {pppd};
  if (!peer.empty()) args.insert(args.end(), {"call", peer});
  args.insert(args.end(), {"nodetach", device, "115200", "modem", "crtscts", "lock"});
  // pppd refuses noauth from anyone but root (exit 2).
  if (peer.empty()) args.emplace_back("noauth");
  args.insert(args.end(), {"noipdefault", "defaultroute", "usepeerdns", "logfd", "2", "connect",
                           connect, "file", secrets});
  return args;
}

std::string PppRemoteAccess::FindProgram(const std::string& name) const {
  std::vector<std::string> dirs = options_.searchPath;
  // A configured search path replaces both PATH and the fixed folders below; those are added
  // because an ordinary user's PATH often lacks them.
  if (dirs.empty()) {
    if (const char* path = std::getenv("PATH")) {
      std::string_view rest = path;
      while (!rest.empty()) {
        // Without a further colon substr() takes the whole rest. "/usr/bin::bin" gives /usr/bin
        // and bin; the empty entry is skipped here and the relative one in the search below.
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty()) dirs.emplace_back(dir);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
    for (const char* dir : {"/usr/local/sbin", "/usr/sbin", "/sbin"}) dirs.emplace_back(dir);
  }
  for (const std::string& dir : dirs) {
    const std::string candidate = dir + "/" + name;
    // Found even where this user may not run it: the permission check then
    // says why.
    struct stat st {};
    if (dir.front() == '/' && ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return candidate;
  }
  return {};
}

void PppRemoteAccess::Reap(int pid) {
  // To kill(), 0 means our own process group and -1 every process we may signal.
  // RasGetConnectStatus() stores -1 once it has reaped pppd, so this test must stay ahead of the
  // signal.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // Thirty looks 100 ms apart give pppd about 3 seconds to end by itself before SIGKILL.
  for (int i = 0; i < 30; ++i) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is no such child left to wait for.
    if (r == pid || (r < 0 && errno == ECHILD)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// conn is 0 on entry and receives the handle as soon as pppd runs, so that another thread can hang
// up during the dial. A value other than 0 found at that moment counts as a hang-up. The checks
// come before any file is written, and their failures leave conn alone.
std::uint32_t PppRemoteAccess::RasDial(const RasDialParams& params, std::atomic<HRasConn>& conn) {
  const std::string pppd = FindProgram("pppd");
  if (pppd.empty()) return RAS_ERROR_PPP_MISSING;
  const std::string chat = FindProgram("chat");
  if (chat.empty()) return RAS_ERROR_CHAT_MISSING;
  if (!(options_.mayRunPpp ? options_.mayRunPpp() : MayRunPppAsThisUser()))
    return RAS_ERROR_NOT_PERMITTED;
  if (params.device.empty() || params.device.front() != '/') return RAS_ERROR_NO_DEVICE;
  if (!DialableNumber(params.phoneNumber.View())) return RAS_ERROR_BAD_NUMBER;
  if (!PassableText(params.userName.View()) || !PassableText(params.password.View()))
    return RAS_ERROR_BAD_CREDENTIALS;
  // chat's path goes into the connect command as well, so the shell rule applies to it too.
  if (!PlainPath(chat)) return RAS_ERROR_CHAT_MISSING;
  const bool root = options_.runsAsRoot ? options_.runsAsRoot() : ::geteuid() == 0;
  // The peer must be a plain file name, as a slash could lead out of peersFolder, and its file
  // must be readable. Root needs none, because Arguments() then passes noauth instead.
  if (!root && (!PlainPath(options_.peer) || options_.peer.find('/') != std::string::npos ||
                ::access((options_.peersFolder + "/" + options_.peer).c_str(), R_OK) != 0))
    return RAS_ERROR_NOT_SET_UP;

  std::string base = options_.tempDirectory;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  // A local object, so the returns below remove the folder and the credentials in it.
  PrivateFolder folder(base);
  if (folder.Path().empty()) return RAS_ERROR_CANNOT_START;
  const std::string chatFile = folder.Path() + "/chat";
  const std::string secrets = folder.Path() + "/secrets";
  const std::string log = folder.Path() + "/log";
  if (!WritePrivateFile(chatFile, ChatScript(params.phoneNumber.View(), params.toneDialing)) ||
      !WritePrivateFile(secrets, SecretsText(params.userName.View(), params.password.View())))
    return RAS_ERROR_CANNOT_START;
  const int logFd = ::open(log.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (logFd < 0) return RAS_ERROR_CANNOT_START;

  // The chat command is a single argument, which pppd splits by running it through a shell.
  const std::vector<std::string> args = Arguments(
      pppd, params.device, chat + " -v -f " + chatFile, secrets, root ? "" : options_.peer);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The log's descriptor closes on exec, but copies made by dup2 do not inherit that flag, so pppd
  // keeps only 1 and 2.
  posix_spawn_file_actions_adddup2(&actions, logFd, 1);
  posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, pppd.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself; errno is not used.
  if (spawned != 0) {
    ::close(logFd);
    return RAS_ERROR_CANNOT_START;
  }

  HRasConn handle = 0;
  {
    std::lock_guard lock(mutex_);
    handle = next_++;
    // The entry exists before conn shows the handle, so a hang-up with that handle finds it.
    connections_[handle] = {pid, true, false, params.device};
  }
  if (HRasConn expected = 0; !conn.compare_exchange_strong(expected, handle)) {
    // Hung up before there was a handle to hang up.
    std::lock_guard lock(mutex_);
    connections_[handle].cancelled = true;
    ::kill(pid, SIGTERM);
  }

  // Wait for the link, pppd's end, a hang-up or the time limit.
  const auto due = std::chrono::steady_clock::now() + options_.connectWait;
  // Kept from one read to the next, so that the marker is found even when pppd's write is seen in
  // two halves.
  std::string seen;
  char buffer[512];
  off_t offset = 0;
  bool up = false, exited = false, timedOut = false;
  int status = 0;
  for (;;) {
    for (;;) {
      // pppd writes through a copy of this descriptor and shares its file position. pread() with
      // an offset of its own leaves that position alone; read() would move the place where pppd
      // writes next.
      const ssize_t n = ::pread(logFd, buffer, sizeof buffer, offset);
      if (n <= 0) break;
      offset += n;
      seen.append(buffer, static_cast<std::size_t>(n));
      // Only a line's worth is kept to look in.
      if (seen.size() > 4096) seen.erase(0, seen.size() - 256);
    }
    // Looked for before pppd's end, so a link seen in the log counts even if pppd has just ended.
    if (seen.find(kLinkUp) != std::string::npos) {
      up = true;
      break;
    }
    // This reaps pppd, so its pid may be reused; exited keeps Reap() from signalling it later.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= due) {
      timedOut = true;
      break;
    }
    // A pause of up to 50 ms between looks at the log, with the mutex released meanwhile.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(50),
                      [&] { return connections_[handle].cancelled; });
  }
  ::close(logFd);
  folder.Remove();  // the secrets go as soon as pppd has them or has ended

  std::unique_lock lock(mutex_);
  Connection& c = connections_[handle];
  // A hang-up that arrives just as the link comes up wins: the connection is taken down instead of
  // returned.
  if (up && !c.cancelled) {
    c.dialing = false;
    return 0;
  }
  const bool cancelled = c.cancelled;
  connections_.erase(handle);
  changed_.notify_all();
  // Reap() may take seconds, so the other methods are not kept waiting on the mutex.
  lock.unlock();
  if (!exited) Reap(pid);
  HRasConn mine = handle;
  // Cleared only if it still holds this dial's handle; a value stored by someone else stays.
  conn.compare_exchange_strong(mine, 0);
  // A hang-up goes before the time limit, and both before the exit status, which after either
  // tells only how pppd was stopped.
  if (cancelled) return RAS_ERROR_CANCELLED;
  // The same code as pppd's own exit status 13, so both read as a timeout in RasGetErrorString().
  if (timedOut) return kRasPppExitBase + 13;
  // An exit status of 8, for a failed connect script, returns kRasPppExitBase + 8.
  if (WIFEXITED(status)) return kRasPppExitBase + static_cast<std::uint32_t>(WEXITSTATUS(status));
  return RAS_ERROR_CANCELLED;
}

std::uint32_t PppRemoteAccess::RasHangUp(HRasConn conn) {
  std::unique_lock lock(mutex_);
  const auto c = connections_.find(conn);
  if (c == connections_.end()) return RAS_ERROR_INVALID_HANDLE;
  if (c->second.dialing) {
    // The dial ends pppd and cleans up itself.
    c->second.cancelled = true;
    ::kill(c->second.pid, SIGTERM);
    changed_.notify_all();
    return 0;
  }
  // Copied first, because erasing the entry invalidates c. With the entry gone before the lock is
  // released, a second hang-up gets RAS_ERROR_INVALID_HANDLE and does not touch the pid.
  const int pid = c->second.pid;
  connections_.erase(c);
  changed_.notify_all();
  lock.unlock();
  Reap(pid);
  return 0;
}

// Asking also reaps: waitpid() gives 0 while pppd runs and collects it once it has ended. The
// entry stays until RasHangUp(), which then finds no process to end. error is written only for a
// connection that has ended.
std::uint32_t PppRemoteAccess::RasGetConnectStatus(HRasConn conn, RasConnStatus* status) {
  if (status == nullptr) return RAS_ERROR_INVALID_HANDLE;
  std::lock_guard lock(mutex_);
  const auto c = connections_.find(conn);
  if (c == connections_.end()) return RAS_ERROR_INVALID_HANDLE;
  status->deviceName = c->second.device;
  int wstatus = 0;
  if (c->second.dialing) {
    status->state = RASCS_OpenPort;
  } else if (c->second.pid > 0 && ::waitpid(c->second.pid, &wstatus, WNOHANG) == 0) {
    status->state = RASCS_Connected;
  } else {
    // Ended (and now reaped): nothing is left to end at the hang-up.
    c->second.pid = -1;
    status->state = RASCS_Disconnected;
    status->error = WIFEXITED(wstatus) ? kRasPppExitBase + WEXITSTATUS(wstatus) : 0;
  }
  return 0;
}

std::string PppRemoteAccess::RasGetErrorString(std::uint32_t error) {
  switch (error) {
    case RAS_ERROR_PPP_MISSING:
      return "Remote access is not available: pppd is not installed.";
    case RAS_ERROR_CHAT_MISSING:
      return "Remote access is not available: chat is not installed.";
    case RAS_ERROR_NOT_PERMITTED:
      return "Remote access is not available: only root and members of the group dip may run "
             "pppd.";
    case RAS_ERROR_BAD_NUMBER:
      return "The number cannot be dialed.";
    case RAS_ERROR_BAD_CREDENTIALS:
      return "The user name or password holds characters that cannot be passed on.";
    case RAS_ERROR_NO_DEVICE:
      return "No modem device is set for the port.";
    case RAS_ERROR_CANNOT_START:
      return "Remote access could not start pppd.";
    case RAS_ERROR_INVALID_HANDLE:
      return "The connection does not exist.";
    case RAS_ERROR_UNAVAILABLE:
      return "Remote access is not available.";
    case RAS_ERROR_NOT_SET_UP:
      return "Remote access is not set up for this user: the administrator must create " +
             options_.peersFolder + "/" + options_.peer + " (see the README).";
    default:
      break;
  }
  // An exit status is one byte, hence the range of 256 codes. Testing it first also keeps the
  // unsigned subtraction below from wrapping.
  if (error < kRasPppExitBase || error > kRasPppExitBase + 255)
    return "Unknown remote access error.";
  switch (error - kRasPppExitBase) {
    case 0:
    case 16:
      return "The remote computer hung up.";
    case 1:
      return "pppd failed.";
    case 2:
      return "pppd refused its options.";
    case 3:
      return "Remote access is not available: pppd is not set up for this user.";
    case 4:
      return "The kernel does not support PPP.";
    case 5:
      return "The connection was cancelled.";
    case 6:
      return "The modem's port is in use.";
    case 7:
      return "The modem's port could not be opened.";
    case 8:
      return "The modem did not connect: the line is busy, there is no answer or no dial tone.";
    case 10:
      return "The PPP negotiation failed.";
    case 11:
    case 19:
      return "The user name or password was not accepted.";
    case 12:
    case 13:
      return "The connection timed out.";
    case 15:
      return "The remote computer does not answer.";
    default:
      return "The connection failed.";
  }
}

}  // namespace platform::services
