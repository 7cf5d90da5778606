/*
 * Moves bytes between callers' buffers and memory or file descriptors, retrying calls that a
 * signal interrupts. A source returns 0 at its end, and the descriptor source also on a read
 * error, which its flags tell apart. The replacing sink empties a regular file before its first
 * write, or at the finish if none came.
 */
#include "io/byte_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nuvor {

std::size_t MemorySource::read(char* buffer, std::size_t capacity) {
  // With 10 bytes left, a piece of 4 and ample capacity, the reads return 4, 4, 2, then 0.
  const std::size_t n = std::min({capacity, piece_, rest_.size()});
  if (n != 0) std::memcpy(buffer, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

std::size_t FdSource::read(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, capacity);
    if (n >= 0) {
      bytes_ += static_cast<std::uint64_t>(n);
      if (n == 0) ended_ = true;
      return static_cast<std::size_t>(n);
    }
    if (errno == EINTR) continue;
    // A read error ends the input; the driver reports it after the compile.
    failed_ = true;
    error_ = errno;
    return 0;
  }
}

bool FdSink::write(const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The system may take only part of the bytes; the next round offers the rest.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReplacingFdSink::empty_file() {
  emptied_ = true;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return true;
  while (::ftruncate(fd_, 0) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool ReplacingFdSink::write(const char* data, std::size_t size) {
  if (!emptied_ && !empty_file()) return false;
  return file_.write(data, size);
}

bool ReplacingFdSink::finish() {
  return emptied_ || empty_file();
}

}  // namespace nuvor
