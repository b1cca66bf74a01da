#pragma once
// A stand-in for pppd and chat in a folder of their own: the pppd script
// records its arguments, the options file it was given (its text and mode)
// and the chat script, then behaves as PPPD_OUTCOME says: "up" reports the
// link and stays until it is ended, "hang" stays without a link, a number
// ends with that exit status. Each run adds a line to "runs".

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace test_ppp {

class PppStandIn {
 public:
  PppStandIn() {
    Write(dir.File("pppd"), R"(#!/bin/sh
rec="$PPPD_RECORD"
echo run >> "$rec/runs"
: > "$rec/args"
for a in "$@"; do printf '%s\n' "$a" >> "$rec/args"; done
prev=
for a in "$@"; do
  if [ "$prev" = file ]; then
    cp "$a" "$rec/secrets"; stat -c %a "$a" > "$rec/mode"; printf '%s' "$a" > "$rec/secrets-path"
  fi
  if [ "$prev" = connect ]; then cp "${a##* }" "$rec/chat"; fi
  prev=$a
done
echo $$ > "$rec/pid"
case "${PPPD_OUTCOME:-up}" in
  up) echo "local  IP address 10.0.0.2" >&2; exec sleep 60 ;;
  hang) exec sleep 60 ;;
  *) exit "$PPPD_OUTCOME" ;;
esac
)");
    Write(dir.File("chat"), "#!/bin/sh\nexit 0\n");
    ::mkdir(Record().c_str(), 0700);
    ::setenv("PPPD_RECORD", Record().c_str(), 1);
    SetOutcome("up");
  }
  ~PppStandIn() {
    ::unsetenv("PPPD_RECORD");
    ::unsetenv("PPPD_OUTCOME");
  }

  std::string Folder() const { return dir.path().string(); }
  std::string Record() const { return dir.File("record"); }
  void SetOutcome(const std::string& outcome) { ::setenv("PPPD_OUTCOME", outcome.c_str(), 1); }
  std::string Recorded(const std::string& name) const {
    std::ifstream in(dir.File("record/" + name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Args() const {
    std::vector<std::string> lines;
    std::istringstream in(Recorded("args"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int Runs() const {
    const std::string runs = Recorded("runs");
    return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  }
  // The stand-in of the last run is still running.
  bool Running() const {
    const std::string pid = Recorded("pid");
    if (pid.empty()) return false;
    std::ifstream status("/proc/" + std::to_string(std::atoi(pid.c_str())) + "/stat");
    std::string ignore, state;
    status >> ignore >> ignore >> state;
    return status.good() && state != "Z";
  }

  test_files::TempDir dir;

 private:
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), 0755);
  }
};

}  // namespace test_ppp
