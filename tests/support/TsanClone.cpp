// Built into the test programs of the ThreadSanitizer build only. Qt starts a
// child process with clone(CLONE_VM | CLONE_VFORK): the child runs in the
// parent's memory, and gcc's ThreadSanitizer, which does not intercept
// clone, afterwards loses the locks of the thread that started it and
// reports races on data that is always locked. Such a start is done with
// fork() here, which ThreadSanitizer knows; the child runs the same function
// and Qt gets the pidfd it asked for.
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
  va_list rest;
  va_start(rest, arg);
  int* parentTid = va_arg(rest, int*);
  void* tls = va_arg(rest, void*);
  int* childTid = va_arg(rest, int*);
  va_end(rest);
  if ((flags & CLONE_VM) != 0 && (flags & CLONE_VFORK) != 0) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(fn(arg));
    if (pid > 0 && (flags & CLONE_PIDFD) != 0) {
      *parentTid = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      if (*parentTid < 0) return -1;
    }
    return pid;
  }
  using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
  static const auto next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
  return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
