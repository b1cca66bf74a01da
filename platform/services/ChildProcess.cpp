#include "platform/services/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

extern char** environ;

namespace platform::services {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll would take that as waiting without end; capped so that the count fits
// an int.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

enum class ChildState { Running, Ended, Lost };

// Looks at the child without blocking; Ended once it has been reaped into
// *status, Lost when it cannot be waited for (reaped elsewhere).
ChildState PollChild(pid_t pid, int* status) {
  for (;;) {
    const pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid) return ChildState::Ended;
    if (done == 0) return ChildState::Running;
    if (errno != EINTR) return ChildState::Lost;
  }
}

// Writes input until all of it is in the pipe, the child is no longer
// running (*state) or time runs out; returns how much was written. The
// parent holds the pipe's read end too, so a child that stops reading never
// raises SIGPIPE: its pipe simply fills, and the short polls notice when it
// has gone.
std::size_t FeedInput(int fd, std::string_view input, Clock::time_point deadline, pid_t pid,
                      int* status, ChildState* state) {
  constexpr int kPollSliceMs = 20;
  std::size_t done = 0;
  while (done < input.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, std::min(kPollSliceMs, MillisecondsLeft(deadline)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) {
      *state = PollChild(pid, status);
      if (*state != ChildState::Running) break;
      if (MillisecondsLeft(deadline) == 0) break;
      continue;
    }
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

ChildOutcome RunChildProcess(const std::vector<std::string>& args, std::string_view input,
                             std::chrono::milliseconds limit) {
  ChildOutcome outcome;
  if (args.empty() || args.front().empty()) return outcome;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return outcome;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The child starts with default signal handling, whatever ours is.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The read end stays open here as well: once the child has gone, what it
  // left unread is still in the pipe to be counted.
  const int readEnd = pipeFds[0];
  if (spawned != 0) {
    close(readEnd);
    close(pipeFds[1]);
    return outcome;
  }
  outcome.started = true;
  const Clock::time_point deadline = Clock::now() + limit;
  fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  int status = 0;
  ChildState state = ChildState::Running;
  const std::size_t written = FeedInput(pipeFds[1], input, deadline, pid, &status, &state);
  close(pipeFds[1]);

  for (;;) {
    if (state == ChildState::Running) state = PollChild(pid, &status);
    if (state == ChildState::Ended) break;
    if (state == ChildState::Lost) {
      close(readEnd);
      return outcome;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      outcome.timedOut = true;
      close(readEnd);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  int unread = 0;
  if (ioctl(readEnd, FIONREAD, &unread) != 0) unread = -1;
  close(readEnd);
  outcome.inputTaken = written == input.size() && unread == 0;
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace platform::services
