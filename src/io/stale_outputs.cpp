/*
 * Walks one folder and unlinks the files whose names carry the pid of a process that has ended;
 * whatever can't be opened or examined is passed over silently.
 */
#include "io/stale_outputs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/output_names.hpp"

namespace nuvor {

namespace {

bool process_is_gone(pid_t pid) {
  // Signal 0 delivers nothing and only tests for the process. Only ESRCH counts as gone: EPERM
  // means that it runs under another user.
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void remove_stale_outputs(const std::string& folder) {
  const int folder_fd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return;
  // From here a successful stream owns folder_fd, and closedir closes it.
  DIR* entries = ::fdopendir(folder_fd);
  if (entries == nullptr) {
    ::close(folder_fd);
    return;
  }
  while (const struct dirent* entry = ::readdir(entries)) {
    const pid_t owner = output_name_owner(entry->d_name);
    if (owner == 0 || !process_is_gone(owner)) continue;
    struct stat info;
    // Without following links, a symbolic link is judged as itself and fails the regular-file
    // test.
    if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    ::unlinkat(folder_fd, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace nuvor
