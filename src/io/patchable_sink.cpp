/*
 * Appends to a descriptor while counting the bytes written, so that patch can refuse a range
 * reaching past them.
 */
#include "io/patchable_sink.hpp"

#include <unistd.h>

#include <cerrno>

namespace nuvor {

bool FdPatchableSink::write(const char* data, std::size_t size) {
  if (!file_.write(data, size)) return false;
  position_ += size;
  return true;
}

bool FdPatchableSink::patch(std::uint64_t offset, const char* data, std::size_t size) {
  if (offset + size > position_) return false;
  while (size != 0) {
    // pwrite leaves the descriptor's own offset alone, so later appends still land at the end.
    const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace nuvor
