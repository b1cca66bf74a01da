#pragma once
// Remote access through the PPP daemon: a dial-up on the modem's device,
// the number dialed by a chat script, the user name and password handed over
// in an options file of mode 0600 in a private folder that is removed as
// soon as the link is up or has failed, never on a command line. pppd runs
// with nodetach, without a shell, from an argument list; the dial returns
// when pppd reports the link's IP address or ends, and pppd's exit status
// becomes the error (kRasPppExitBase + status).
//
// pppd may be run by root and the members of the group dip; elsewhere, or
// where pppd or chat is not installed, the dial fails at once with the
// reason. Only root may waive the peer's authentication on the command line
// (noauth); for anyone else pppd takes it from the peer's options file under
// /etc/ppp/peers (call), which only the administrator can make, so a dial
// by another user needs that file first.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RemoteAccess.h"

namespace platform::services {

struct PppOptions {
  // Where pppd and chat are looked for; empty: PATH, then /usr/local/sbin,
  // /usr/sbin and /sbin.
  std::vector<std::string> searchPath;
  // Whether this user may run pppd; empty: root or a member of group dip.
  std::function<bool()> mayRunPpp;
  std::chrono::seconds connectWait{120};
  // The private folders are made here; empty: TMPDIR or /tmp.
  std::string tempDirectory;
  // Whether pppd runs as root; empty: this process's effective user is root.
  std::function<bool()> runsAsRoot;
  // The options file of users other than root, under /etc/ppp/peers: it
  // holds "noauth". Looked for in peersFolder before pppd runs.
  std::string peer = "corvella";
  std::string peersFolder = "/etc/ppp/peers";
};

class PppRemoteAccess final : public RemoteAccess {
 public:
  explicit PppRemoteAccess(PppOptions options = {});
  // Ends every connection still open.
  ~PppRemoteAccess() override;
  PppRemoteAccess(const PppRemoteAccess&) = delete;
  PppRemoteAccess& operator=(const PppRemoteAccess&) = delete;

  std::uint32_t RasDial(const RasDialParams& params, std::atomic<HRasConn>& conn) override;
  std::uint32_t RasHangUp(HRasConn conn) override;
  std::uint32_t RasGetConnectStatus(HRasConn conn, RasConnStatus* status) override;
  std::string RasGetErrorString(std::uint32_t error) override;

  // The pieces, for the tests.
  static std::string ChatScript(std::string_view number, bool tone);
  static std::string SecretsText(std::string_view user, std::string_view password);
  static bool DialableNumber(std::string_view number);
  static bool PassableText(std::string_view text);
  static bool MayRunPppAsThisUser();
  // pppd's arguments, its own path first: with an empty peer as root runs
  // it (noauth), otherwise through the peer's options file (call peer).
  static std::vector<std::string> Arguments(const std::string& pppd, const std::string& device,
                                            const std::string& connect, const std::string& secrets,
                                            const std::string& peer);

 private:
  struct Connection {
    int pid = -1;
    bool dialing = true;
    bool cancelled = false;
    std::string device;
  };

  std::string FindProgram(const std::string& name) const;
  void Reap(int pid);

  PppOptions options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<HRasConn, Connection> connections_;
  HRasConn next_ = 1;
};

}  // namespace platform::services
