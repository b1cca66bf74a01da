// The suppressions leave out what happens inside Qt, never the project's own
// code: a race on a Qt-owned object between a worker and a call run by Qt's
// event loop is still reported, and the same work under a lock is not.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct PeerRun {
  int status = -1;
  std::string output;
};

PeerRun RunPeer(const std::string& mode) {
  const std::string command = std::string("TSAN_OPTIONS='suppressions=") +
                              std::getenv("CORVELLA_SOURCE_DIR") +
                              "/tests/support/tsan.supp' '" TSAN_RACY_PEER "' " + mode + " 2>&1";
  PeerRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    run.output.append(buffer.data(), n);
  run.status = ::pclose(pipe);
  return run;
}

TEST(TsanSuppressions, ProjectCodeRacingOnAQtObjectIsStillReported) {
  const PeerRun racy = RunPeer("race");
  EXPECT_NE(racy.status, 0);
  EXPECT_NE(racy.output.find("WARNING: ThreadSanitizer: data race"), std::string::npos)
      << racy.output;
  EXPECT_NE(racy.output.find("CountHits"), std::string::npos) << racy.output;

  const PeerRun locked = RunPeer("locked");
  EXPECT_EQ(locked.status, 0) << locked.output;
  EXPECT_EQ(locked.output.find("ThreadSanitizer"), std::string::npos) << locked.output;
}

}  // namespace
