#include "io/output_group.hpp"

#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "io/interrupt_cleanup.hpp"

namespace nuvor {

namespace {

constexpr int kMostLinks = 40;  // as many as the system follows in one path

std::string_view directory_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash + 1);  // with its slash: "" or ".../"
}

std::string_view base_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Follows `name` through symbolic links to the file it leads to, which need
// not exist. Links into /proc (/dev/stdout leads to /proc/self/fd/1) are the
// system's view of an open descriptor, not names to replace: `through_proc`
// then says to write the name in place. -1 with errno set on a loop.
int follow_links(const std::string& name, std::string& target, bool& through_proc) {
  target = name;
  through_proc = false;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    if (target.starts_with("/proc/")) {
      through_proc = true;
      return 0;
    }
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), link, sizeof link - 1);
    if (n < 0) return -1;
    const std::string_view leads_to(link, static_cast<std::size_t>(n));
    if (leads_to.starts_with('/')) {
      target.assign(leads_to);
    } else {
      target = std::string(directory_of(target)) + std::string(leads_to);
    }
  }
  errno = ELOOP;
  return -1;
}

// A name for the new file beside `target` that no one else uses.
std::string temporary_name(const std::string& target, unsigned attempt) {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^
                            static_cast<unsigned long>(::getpid()) << 20 ^ attempt * 7919ul;
  // Short enough for any name the directory can hold.
  const std::string_view base = base_of(target).substr(0, 200);
  std::string name(directory_of(target));
  name += '.';
  name += base;
  name += '.';
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long rest = tag;
  for (int i = 0; i < 8; ++i, rest /= 36) name += kDigits[rest % 36];
  return name;
}

}  // namespace

bool OutputGroup::fail(int error, const std::string& name) {
  error_ = error;
  failed_name_ = name;
  return false;
}

int OutputGroup::open(const std::string& name) {
  if (count_ == kMaxOutputs) {
    fail(EMFILE, name);
    return -1;
  }
  if (outputs_.size() == index(count_)) outputs_.emplace_back();
  Output& out = outputs_[index(count_)];
  out = Output{};
  out.name = name;
  bool through_proc = false;
  if (follow_links(name, out.target, through_proc) != 0) {
    fail(errno, name);
    return -1;
  }
  struct stat old;
  const bool exists = ::stat(out.target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    fail(errno, name);
    return -1;
  }
  if (exists && S_ISDIR(old.st_mode)) {
    fail(EISDIR, name);
    return -1;
  }
  if (through_proc || (exists && !S_ISREG(old.st_mode))) {
    // Opened as it stands; nothing is cut away here (the writer decides).
    out.in_place = true;
    out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  } else {
    if (base_of(out.target).size() > NAME_MAX) {
      fail(ENAMETOOLONG, name);
      return -1;
    }
    out.existed = exists;
    if (!open_new_file(out, exists ? old.st_mode & 07777 : 0)) out.fd = -1;
  }
  if (out.fd < 0 || ::fstat(out.fd, &out.info) != 0) {
    fail(errno, name);
    if (out.fd >= 0) ::close(out.fd);
    if (!out.temporary.empty()) {
      ::unlink(out.temporary.c_str());
      unlist_for_removal(out.temporary);
    }
    return -1;
  }
  return count_++;
}

// Creates the new file, listed for removal before it exists so that no
// signal can leave it behind; the old file's permission bits when `mode`
// is not 0, else those any new file gets.
bool OutputGroup::open_new_file(Output& out, mode_t mode) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    InterruptsHeld held;
    out.temporary = temporary_name(out.target, attempt);
    if (!list_for_removal(out.temporary)) {
      errno = ENAMETOOLONG;
      out.temporary.clear();
      return false;
    }
    out.fd = ::open(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd >= 0) {
      if (mode != 0 && ::fchmod(out.fd, mode) != 0) return false;
      return true;
    }
    const int error = errno;
    unlist_for_removal(out.temporary);
    out.temporary.clear();
    errno = error;
    if (error != EEXIST) return false;
  }
  return false;
}

bool OutputGroup::commit() {
  bool closed = true;
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    // A file system may report a failed write only at the close.
    if (::close(out.fd) != 0 && closed) closed = fail(errno, out.name);
    out.fd = -1;
  }
  if (!closed) {
    abandon();
    return false;
  }
  const bool renamed = rename_all();
  count_ = 0;
  return renamed;
}

// With the signals held off: each new file takes its final name. Should one
// rename fail, those done are undone, from a second name of each old file
// made for the purpose, so the group stays all old or all new.
bool OutputGroup::rename_all() {
  InterruptsHeld held;
  const bool several = count_ > 1 && [&] {
    int replaced = 0;
    for (int i = 0; i < count_; ++i) replaced += outputs_[index(i)].in_place ? 0 : 1;
    return replaced > 1;
  }();
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.in_place) continue;
    if (several && out.existed) {
      out.backup = temporary_name(out.target, 1000u + static_cast<unsigned>(i));
      if (!list_for_removal(out.backup) || ::link(out.target.c_str(), out.backup.c_str()) != 0) {
        unlist_for_removal(out.backup);
        out.backup.clear();  // no second name here: the rename is not undone
      }
    }
    if (::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
      fail(errno, out.name);
      undo_renames(i);
      for (int j = i; j < count_; ++j) {
        Output& rest = outputs_[index(j)];
        if (rest.temporary.empty()) continue;
        ::unlink(rest.temporary.c_str());
        unlist_for_removal(rest.temporary);
      }
      return false;
    }
    unlist_for_removal(out.temporary);
    out.temporary.clear();
  }
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.backup.empty()) continue;
    ::unlink(out.backup.c_str());
    unlist_for_removal(out.backup);
  }
  return true;
}

void OutputGroup::undo_renames(int done) {
  for (int i = 0; i <= done && i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.in_place) continue;
    if (i < done) {
      if (!out.backup.empty()) {
        ::rename(out.backup.c_str(), out.target.c_str());
      } else if (!out.existed) {
        ::unlink(out.target.c_str());
      }
    } else if (!out.backup.empty()) {
      ::unlink(out.backup.c_str());
    }
    if (!out.backup.empty()) unlist_for_removal(out.backup);
    out.backup.clear();
  }
}

void OutputGroup::abandon() {
  InterruptsHeld held;
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.fd >= 0) ::close(out.fd);
    out.fd = -1;
    if (!out.temporary.empty()) {
      ::unlink(out.temporary.c_str());
      unlist_for_removal(out.temporary);
      out.temporary.clear();
    }
  }
  count_ = 0;
}

}  // namespace nuvor
