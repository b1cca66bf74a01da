/*
 * Starts a program, feeds it the input through a pipe as its standard input, and waits for its
 * end. The deadline is set once the child has started, and the wait gets whatever feeding left of
 * it. A child still running when the wait finds the deadline past is killed and reaped.
 */
#include "platform/services/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Writes all of input unless the reader goes away or time runs out. A
// reader that leaves raises SIGPIPE, which is held blocked on this thread
// and taken back afterwards so that it never reaches the process.
void FeedInput(int fd, std::string_view input, Clock::time_point deadline) {
  sigset_t pipeOnly, previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  bool brokenPipe = false;
  std::size_t done = 0;
  while (done < input.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      brokenPipe = errno == EPIPE;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The signal must be taken while still blocked, as restoring the old mask would deliver it.
  if (brokenPipe) {
    const timespec none{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

ChildOutcome RunChildProcess(const std::vector<std::string>& args, std::string_view input,
                             std::chrono::milliseconds limit) {
  ChildOutcome outcome;
  if (args.empty() || args.front().empty()) return outcome;
  int pipeFds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see its end. The copy made on descriptor 0 by dup2 does not carry the flag.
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
  // The program is not searched for in PATH, so args[0] must be a path. The result is an error
  // number, not -1 with errno.
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // With our copy of the read end closed, writing fails with EPIPE once no reader is left.
  close(pipeFds[0]);
  if (spawned != 0) {
    close(pipeFds[1]);
    return outcome;
  }
  outcome.started = true;
  const Clock::time_point deadline = Clock::now() + limit;
  FeedInput(pipeFds[1], input, deadline);
  // Gives the child the end of its input; a program that reads to the end would otherwise not
  // finish.
  close(pipeFds[1]);

  int status = 0;
  for (;;) {
    // Asked before the deadline is checked, so a child that has already ended is not reported as
    // timed out.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return outcome;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so that no zombie remains.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      outcome.timedOut = true;
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by a signal has no exit code, and exited is not set for it.
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace platform::services
