/*
 * Opens a named file or borrows descriptor 0, and keeps the fstat result as its identity; the
 * destructor closes only a descriptor that was opened here.
 */
#include "io/source_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/standard_stream.hpp"

namespace nuvor {

SourceFile::~SourceFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::string SourceFile::open(const std::string& name) {
  if (name == kStandardStream) {
    display_name_ = "<stdin>";
    fd_ = STDIN_FILENO;
    if (::fstat(fd_, &identity_) != 0) {
      return std::string("can't read standard input: ") + std::strerror(errno);
    }
    return {};
  }
  display_name_ = name;
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  owned_ = fd_ >= 0;
  // Saved at once, since a later call may overwrite errno before the message is built.
  int error = errno;
  if (fd_ >= 0) {
    if (::fstat(fd_, &identity_) != 0) {
      error = errno;
    } else if (S_ISDIR(identity_.st_mode)) {
      // A read-only open of a directory succeeds, so it has to be turned down here.
      error = EISDIR;
    } else {
      return {};
    }
  }
  return "can't open " + name + " for input: " + std::strerror(error);
}

}  // namespace nuvor
