/*
 * Passes reads through from another source while appending the same bytes to a temporary file,
 * which Replay then reads back by position. A copying failure never reaches the reader; it shows
 * only in failed() and error().
 */
#include "io/copying_source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "io/unnamed_file.hpp"

namespace nuvor {

CopyingSource::CopyingSource(ByteSource& from) : from_(from) {
  fd_ = open_unnamed_file();
  if (fd_ < 0) {
    failed_ = true;
    error_ = errno;
  }
}

CopyingSource::~CopyingSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t CopyingSource::read(char* buffer, std::size_t capacity) {
  const std::size_t got = from_.read(buffer, capacity);
  if (got > 0) keep(buffer, got);
  return got;
}

void CopyingSource::keep(const char* data, std::size_t size) {
  // After one failure nothing more is appended, so the copy stays an unbroken prefix of the input.
  if (failed_) return;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      // A write that returns 0 sets no errno, so a reason is supplied.
      error_ = n < 0 ? errno : ENOSPC;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::size_t CopyingSource::Replay::read(char* buffer, std::size_t capacity) {
  if (fd_ < 0 || failed_) return 0;
  for (;;) {
    // pread leaves the descriptor's own offset alone, which keep() relies on to append.
    const ssize_t n = ::pread(fd_, buffer, capacity, static_cast<off_t>(offset_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
      return 0;
    }
    offset_ += static_cast<unsigned long long>(n);
    return static_cast<std::size_t>(n);
  }
}

}  // namespace nuvor
