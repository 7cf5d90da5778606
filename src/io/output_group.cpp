#include "io/output_group.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "io/interrupt_cleanup.hpp"
#include "io/output_names.hpp"
#include "io/stale_outputs.hpp"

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

}  // namespace

bool OutputGroup::fail(int error, const std::string& name) {
  error_ = error;
  failed_output_ = -1;
  failed_name_ = name;
  return false;
}

// Allocates nothing, for the renames.
bool OutputGroup::fail_at(int error, int output) {
  error_ = error;
  failed_output_ = output;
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
    open_in_place(out, name, false);
  } else {
    if (base_of(out.target).size() > NAME_MAX) {
      fail(ENAMETOOLONG, name);
      return -1;
    }
    out.existed = exists;
    keep_folder(out.target);
    // Made now: nothing may be allocated once the new file exists.
    if (exists) {
      out.backup =
          output_name_beside(out.target, OutputNameKind::kOld, static_cast<unsigned>(count_));
    }
    // Never set-user-ID or set-group-ID: the new file is this user's.
    if (!open_new_file(out, exists ? old.st_mode & 01777 : 0)) {
      out.fd = -1;
      // A file that may be written in a folder that may not: rewritten.
      const int error = errno;
      if (error == EACCES && exists && ::access(out.target.c_str(), W_OK) == 0) {
        open_in_place(out, out.target, true);
      } else {
        errno = error;
      }
    }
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

const std::string& OutputGroup::replaced_file(int output) const {
  static const std::string none;
  const Output& out = outputs_[index(output)];
  return out.existed && !out.in_place ? out.target : none;
}

// Creates the new file, listed for removal before it exists so that no
// signal can leave it behind; the old file's permission bits when `mode`
// is not 0, else those any new file gets.
bool OutputGroup::open_new_file(Output& out, mode_t mode) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    InterruptsHeld held;
    out.temporary = output_name_beside(out.target, OutputNameKind::kNew, attempt);
    if (!list_for_removal(out.temporary)) {
      errno = ENAMETOOLONG;
      out.temporary.clear();
      return false;
    }
    out.fd = ::open(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out.fd >= 0) {
      if (mode == 0 || ::fchmod(out.fd, mode) == 0) return true;
      const int error = errno;
      ::close(out.fd);
      errno = error;
      return false;
    }
    const int error = errno;
    unlist_for_removal(out.temporary);
    out.temporary.clear();
    errno = error;
    if (error != EEXIST) return false;
  }
  return false;
}

bool OutputGroup::open_in_place(Output& out, const std::string& name, bool rewritten) {
  out.in_place = true;
  out.rewritten = rewritten;
  out.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  return out.fd >= 0;
}

// The folder of a new file: its leftovers swept once, its descriptor kept
// for the lock the renames take.
void OutputGroup::keep_folder(const std::string& target) {
  const std::string folder(directory_of(target));
  struct stat info;
  if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return;
  const auto place = std::lower_bound(
      folders_.begin(), folders_.end(), info, [](const Folder& kept, const struct stat& key) {
        return kept.device != key.st_dev ? kept.device < key.st_dev : kept.inode < key.st_ino;
      });
  if (place != folders_.end() && place->device == info.st_dev && place->inode == info.st_ino)
    return;
  remove_stale_outputs(folder);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  folders_.insert(place, Folder{info.st_dev, info.st_ino, fd});
}

void OutputGroup::lock_folders(int operation) {
  for (const Folder& folder : folders_) {
    while (::flock(folder.fd, operation) != 0 && errno == EINTR) {
    }
  }
}

void OutputGroup::close_folders() {
  for (const Folder& folder : folders_) ::close(folder.fd);
  folders_.clear();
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
  // Taken before the signals are held off, so that a run kept waiting can
  // still be interrupted.
  lock_folders(LOCK_EX);
  const bool renamed = rename_all();
  lock_folders(LOCK_UN);
  close_folders();
  count_ = 0;
  return renamed;
}

// With the signals held off: each new file takes its final name. Should one
// rename fail, those done are undone, from a second name of each old file
// made before the first rename, so the group stays all old or all new.
// Nothing here allocates.
bool OutputGroup::rename_all() {
  InterruptsHeld held;
  make_backups();
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.in_place) continue;
    if (::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
      fail_at(errno, i);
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
    if (!out.backup_made) continue;
    ::unlink(out.backup.c_str());
    unlist_for_removal(out.backup);
    out.backup_made = false;
  }
  return true;
}

// A second name of each old file, when more than one file is replaced: a
// rename that fails after others is undone from them. Where a second name
// can't be made (a file system without links), that rename is not undone.
void OutputGroup::make_backups() {
  int replaced = 0;
  for (int i = 0; i < count_; ++i) replaced += outputs_[index(i)].in_place ? 0 : 1;
  if (replaced < 2) return;
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.in_place || !out.existed || out.backup.empty()) continue;
    if (!list_for_removal(out.backup)) continue;
    out.backup_made = ::link(out.target.c_str(), out.backup.c_str()) == 0;
    if (!out.backup_made) unlist_for_removal(out.backup);
  }
}

void OutputGroup::undo_renames(int done) {
  for (int i = 0; i < count_; ++i) {
    Output& out = outputs_[index(i)];
    if (out.in_place) continue;
    if (i < done) {
      if (out.backup_made) {
        ::rename(out.backup.c_str(), out.target.c_str());
      } else if (!out.existed) {
        ::unlink(out.target.c_str());
      }
    } else if (out.backup_made) {
      ::unlink(out.backup.c_str());
    }
    if (out.backup_made) unlist_for_removal(out.backup);
    out.backup_made = false;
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
  close_folders();
}

}  // namespace nuvor
