#include "io/unnamed_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace nuvor {

namespace {

// TMPDIR when it is set to an absolute folder, else /tmp.
const char* temporary_folder() {
  const char* asked = std::getenv("TMPDIR");
  if (asked != nullptr && asked[0] == '/' && std::strlen(asked) < PATH_MAX - 32) return asked;
  return "/tmp";
}

}  // namespace

int open_unnamed_file() {
  const char* folder = temporary_folder();
  int fd = -1;
#ifdef O_TMPFILE
  fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // A file system without O_TMPFILE: a name, taken away at once.
  char pattern[PATH_MAX];
  std::strcpy(pattern, folder);
  std::strcat(pattern, "/nuvor-XXXXXX");
  fd = ::mkostemp(pattern, O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern);
  return fd;
}

std::FILE* open_unnamed_stream() {
  const int fd = open_unnamed_file();
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "w+b");
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return stream;
}

}  // namespace nuvor
