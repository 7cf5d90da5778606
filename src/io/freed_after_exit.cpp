#include "io/freed_after_exit.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace nuvor {

namespace {

// Closes every descriptor from `from` to `to`, both included.
void close_between(unsigned from, unsigned to) {
  if (from > to) return;
  if (::close_range(from, to, 0) == 0) return;
  // A system without close_range(2): one at a time, up to the limit.
  rlimit limit{};
  const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : 65536;
  for (rlim_t fd = from; fd <= to && fd < most; ++fd) ::close(static_cast<int>(fd));
}

// The helper, just forked: only calls that are safe in the child of a
// process that may have threads.
[[noreturn]] void hold_until_the_run_ends(int held, int run_alive) {
  // The run's handlers (the clean-up that removes its new files) are not
  // the helper's, nor is its mask.
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &usual, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::setsid();
  const unsigned low = static_cast<unsigned>(held < run_alive ? held : run_alive);
  const unsigned high = static_cast<unsigned>(held < run_alive ? run_alive : held);
  if (low > 0) close_between(0, low - 1);
  close_between(low + 1, high - 1);
  close_between(high + 1, ~0u);
  // Nobody writes: the read ends when the run's end of the pipe closes.
  char byte;
  while (::read(run_alive, &byte, 1) < 0 && errno == EINTR) {
  }
  ::_exit(0);
}

}  // namespace

void free_after_exit(const std::string& path) {
  const int held = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return;
  struct stat info;
  if (::fstat(held, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      info.st_size < kFreedAfterExitFrom) {
    ::close(held);
    return;
  }
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    ::close(held);
    return;
  }
  // No signal may reach the helper before it has put the usual actions back.
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t helper = ::fork();
  if (helper == 0) hold_until_the_run_ends(held, pipe_ends[0]);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(pipe_ends[0]);
  // The helper's hold, not this one, is the file's last once it is replaced.
  ::close(held);
  // The write end stays open until this process ends; it is the helper's
  // signal to let go. Without a helper it has no use.
  if (helper < 0) ::close(pipe_ends[1]);
}

}  // namespace nuvor
