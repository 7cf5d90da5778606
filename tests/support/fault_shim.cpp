// A fault injector for the programs under test, loaded with LD_PRELOAD. It
// stands in front of read(2), write(2), close(2), malloc(3) and dlopen(3)
// and, on the Nth call of one kind, makes that call fail, or come up short,
// or raises a signal instead, as NUVOR_FAULT asks:
//
// (malloc only in the library built for it, see below).
//
//   NUVOR_FAULT=KIND[@FD]:N:EFFECT
//     KIND    read, write, close, malloc or dlopen (a library that can't
//             be loaded)
//     @FD     only calls on that descriptor (write@1: standard output);
//             without it, read counts descriptors from 3 on, write and close
//             those from 3 on that are open for writing (the outputs)
//     N       the call that fails, counting from 1; allocations are counted
//             from the program's own start (its first look at descriptor 0,
//             with fcntl), not those of the libraries' set-up before it
//     EFFECT  an errno name (EIO, ENOSPC, ENOMEM), "short" (a write takes
//             half its bytes, at least one, every time from the Nth on),
//             "eof" (reads find the end of the file from the Nth on, as if
//             it had been cut short), "holes" (from the Nth on, a write of
//             nothing but zero bytes leaves a hole instead: a sparse file,
//             so a test can make a file of many gigabytes of silence), or a
//             signal name (SIGINT, SIGTERM, SIGHUP) raised at that call
//
// Everything else goes straight to the system. The shim never allocates.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

enum Kind { kNone, kRead, kWrite, kClose, kMalloc, kDlopen };

struct Plan {
  Kind kind = kNone;
  int fd = -1;  // -1: the default descriptors of the kind
  long nth = 0;
  int error = 0;
  int signal_number = 0;
  bool short_write = false;
  bool cut_short = false;
  bool holes = false;
};

std::atomic<long> calls{0};
std::atomic<bool> program_started{false};
std::atomic<int> ready{0};  // 0 unread, 1 being read, 2 read
Plan plan;

int number_of(const char* name) {
  struct Name {
    const char* text;
    int value;
  };
  static constexpr Name kNames[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},  {"ENOMEM", ENOMEM},
                                    {"EDQUOT", EDQUOT}, {"SIGINT", -SIGINT}, {"SIGTERM", -SIGTERM},
                                    {"SIGHUP", -SIGHUP}};
  for (const Name& n : kNames) {
    if (std::strcmp(name, n.text) == 0) return n.value;
  }
  return 0;
}

void read_plan() {
  int expected = 0;
  if (!ready.compare_exchange_strong(expected, 1)) {
    while (ready.load() != 2) {
    }
    return;
  }
  const char* asked = std::getenv("NUVOR_FAULT");
  if (asked != nullptr) {
    char text[64] = {};
    std::strncpy(text, asked, sizeof text - 1);
    char* kind = text;
    char* nth = std::strchr(kind, ':');
    char* effect = nth != nullptr ? std::strchr(nth + 1, ':') : nullptr;
    if (effect != nullptr) {
      *nth++ = '\0';
      *effect++ = '\0';
      if (char* at = std::strchr(kind, '@')) {
        *at++ = '\0';
        plan.fd = std::atoi(at);
      }
      plan.kind = std::strcmp(kind, "read") == 0     ? kRead
                  : std::strcmp(kind, "write") == 0  ? kWrite
                  : std::strcmp(kind, "close") == 0  ? kClose
                  : std::strcmp(kind, "malloc") == 0 ? kMalloc
                  : std::strcmp(kind, "dlopen") == 0 ? kDlopen
                                                     : kNone;
      plan.nth = std::atol(nth);
      plan.short_write = std::strcmp(effect, "short") == 0;
      plan.cut_short = std::strcmp(effect, "eof") == 0;
      plan.holes = std::strcmp(effect, "holes") == 0;
      const int value = number_of(effect);
      if (value > 0) plan.error = value;
      if (value < 0) plan.signal_number = -value;
    }
  }
  ready.store(2);
}

bool counted(Kind kind, int fd) {
  if (ready.load(std::memory_order_acquire) != 2) read_plan();
  if (plan.kind != kind) return false;
  if (kind == kMalloc) return program_started.load(std::memory_order_relaxed);
  if (kind == kDlopen) return true;
  if (plan.fd >= 0) return fd == plan.fd;
  if (fd < 3) return false;
  if (kind == kRead) return true;
  const long flags = syscall(SYS_fcntl, fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// What the counted call does: 0 go on, 1 fail, 2 come up short, 3 leave
// a hole where it writes zeros.
int fate(Kind kind, int fd) {
  if (!counted(kind, fd)) return 0;
  const long n = ++calls;
  if (plan.holes) return n >= plan.nth ? 3 : 0;
  if ((plan.short_write || plan.cut_short) && n >= plan.nth) return 2;
  if (n != plan.nth) return 0;
  if (plan.signal_number != 0) {
    raise(plan.signal_number);
    return 0;
  }
  return 1;
}

bool all_zero(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// The length of each file written with holes, as far as this shim made it:
// known without a system call per write.
constexpr int kTrackedFiles = 1024;
long file_end[kTrackedFiles];

ssize_t write_or_leave_a_hole(int fd, const void* data, std::size_t size) {
  if (fd < 0 || fd >= kTrackedFiles) return syscall(SYS_write, fd, data, size);
  long& end = file_end[fd];
  if (end == 0) {
    struct stat info;
    if (syscall(SYS_fstat, fd, &info) != 0) return -1;
    end = static_cast<long>(info.st_size);
  }
  if (size == 0 || !all_zero(data, size)) {
    const ssize_t n = syscall(SYS_write, fd, data, size);
    const long at = syscall(SYS_lseek, fd, 0L, SEEK_CUR);
    if (at > end) end = at;
    return n;
  }
  const long at = syscall(SYS_lseek, fd, static_cast<long>(size), SEEK_CUR);
  if (at < 0) return -1;
  if (at > end) {
    if (syscall(SYS_ftruncate, fd, at) != 0) return -1;
    end = at;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
  switch (fate(kRead, fd)) {
    case 1:
      errno = plan.error;
      return -1;
    case 2:
      return 0;
    default:
      break;
  }
  return syscall(SYS_read, fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  switch (fate(kWrite, fd)) {
    case 1:
      errno = plan.error;
      return -1;
    case 2:
      return syscall(SYS_write, fd, data, size > 1 ? size / 2 : size);
    case 3:
      return write_or_leave_a_hole(fd, data, size);
    default:
      return syscall(SYS_write, fd, data, size);
  }
}

extern "C" int fcntl(int fd, int command, ...) {
  va_list rest;
  va_start(rest, command);
  const long argument = va_arg(rest, long);
  va_end(rest);
  if (fd == 0 && command == F_GETFD) program_started.store(true);
  return static_cast<int>(syscall(SYS_fcntl, fd, command, argument));
}

extern "C" int close(int fd) {
  if (fd >= 0 && fd < kTrackedFiles) file_end[fd] = 0;
  if (fate(kClose, fd) == 1) {
    syscall(SYS_close, fd);  // the descriptor is gone either way, as after a real EIO
    errno = plan.error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_close, fd));
}

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (fate(kDlopen, -1) == 1) return nullptr;
  return next(file, mode);
}

// Built into a library of its own (nuvor_alloc_shim): a program built with
// the address sanitizer keeps malloc to the sanitizer.
#if defined(NUVOR_SHIM_MALLOC)
extern "C" void* malloc(std::size_t size) {
  // Reading the plan must not allocate: getenv and the string calls do not.
  if (fate(kMalloc, -1) == 1) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}
#endif
