/*
 * Reads a regular file through one descriptor and compares its size and modification time before
 * and after; text counts as a snapshot only when the returned message is empty. If a new file is
 * renamed over the path meanwhile, the descriptor stays on the old one, which is still read whole.
 */
#include "live/file_snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nuvor {

namespace {

// Closes the descriptor on every return path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string cannot_read(const std::string& path, int error) {
  return "can't read " + path + ": " + std::strerror(error);
}

}  // namespace

std::string read_file_snapshot(const std::string& path, std::string& text) {
  text.clear();
  // O_NONBLOCK: a FIFO put in the source's place must not hold the session.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return cannot_read(path, errno);
  struct stat before {};
  if (::fstat(file.get(), &before) != 0) return cannot_read(path, errno);
  if (!S_ISREG(before.st_mode)) return path + " is not a regular file";
  text.resize(static_cast<std::size_t>(before.st_size));
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(file.get(), text.data() + got, text.size() - got);
    // A signal arrived before any byte was read, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot_read(path, errno);
    // The file ended before the size first seen; got stays short and is reported below as a
    // change.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  char more = 0;
  // Asks for one byte past the expected end, which finds text appended since the first fstat.
  const bool grew = got == text.size() && ::read(file.get(), &more, 1) > 0;
  struct stat after {};
  // A rewrite of the same length leaves the size alone, so the modification time is compared too.
  const bool changed = ::fstat(file.get(), &after) != 0 || after.st_size != before.st_size ||
                       after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
                       after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
  if (got != text.size() || grew || changed) {
    text.clear();
    return path + " changed while it was read";
  }
  return {};
}

}  // namespace nuvor
