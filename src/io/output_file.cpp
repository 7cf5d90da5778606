/*
 * Decides whether a name may be written, then carries bytes to it by one of two routes. The checks
 * on names change nothing on the disk. An opened output writes straight to the group's new file
 * or, when written in place, to an unnamed collection that finish() copies to its destination.
 * Writes and patches come between open() and finish(), and finish() before the group's commit(),
 * which closes the descriptors the group lent.
 */
#include "io/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "io/file_identity.hpp"
#include "io/unnamed_file.hpp"

namespace nuvor {

namespace {

// The first bytes of a file, for the content checks; false with errno set
// when they can't be read.
bool read_file_head(const std::string& name, std::string& head) {
  head.assign(kHeadBytes, '\0');
  // Non-blocking, so that the open does not wait for a writer should the name have become a pipe
  // since the caller's stat.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return true;
}

}  // namespace

std::string output_refusal(const std::string& name, const FileMark& format, bool force,
                           std::span<const struct stat> sources, std::string_view program) {
  if (name == kStandardStream) return {};
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return {};  // a new file, or one open() will report
  // Compared before `force` is looked at, so that --force can't replace a source either.
  for (const struct stat& source : sources) {
    if (names_file(name, source)) return "won't overwrite the source " + name;
  }
  if (S_ISDIR(info.st_mode)) return "can't write " + name + ": it is a directory";
  if (!S_ISREG(info.st_mode) || info.st_size == 0 || force) return {};
  std::string head;
  if (!read_file_head(name, head)) {
    return "can't read " + name + " to see whether nvs2mid wrote it: " + std::strerror(errno);
  }
  if (format.looks_like_ours(head)) return {};
  return "won't overwrite " + name + ": it is not a " + std::string(format.description) + " that " +
         std::string(program) + " wrote (--force replaces it)";
}

bool same_output(const std::string& a, const std::string& b) {
  if (a == kStandardStream || b == kStandardStream) return a == b;
  struct stat info_a;
  struct stat info_b;
  const bool a_exists = ::stat(a.c_str(), &info_a) == 0;
  const bool b_exists = ::stat(b.c_str(), &info_b) == 0;
  if (a_exists && b_exists) return names_file(b, info_a);
  if (a_exists || b_exists) return false;
  std::error_code ec_a;
  std::error_code ec_b;
  // Neither exists, so there is no inode to compare and the resolved paths are compared instead:
  // with no folder `x`, both `x/../a.mid` and `a.mid` become a.mid in the current folder.
  const auto place_a = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec_a);
  const auto place_b = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec_b);
  return !ec_a && !ec_b && place_a == place_b;
}

OutputFile::~OutputFile() {
  // Only the collection belongs to this object; the group closes the descriptors it gave out, and
  // closing one here would close it twice.
  if (collected_ && fd_ >= 0) ::close(fd_);
}

bool OutputFile::fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
  return false;
}

bool OutputFile::open(OutputGroup& group, const std::string& name) {
  standard_output_ = name == kStandardStream;
  if (standard_output_) {
    final_fd_ = STDOUT_FILENO;
  } else {
    const int output = group.open(name);
    if (output < 0) {
      errno = group.error();
      return fail();
    }
    if (!group.in_place(output)) {
      fd_ = group.fd(output);
      return true;
    }
    final_fd_ = group.fd(output);
    rewritten_ = group.rewritten_in_place(output);
  }
  collected_ = true;
  fd_ = open_unnamed_file();
  return fd_ >= 0 || fail();
}

bool OutputFile::write(const char* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  FdSink sink(fd_);
  if (!sink.write(data, size)) return fail();
  bytes_ += size;
  return true;
}

bool OutputFile::patch(std::uint64_t offset, const char* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  while (size != 0) {
    // pwrite leaves the descriptor's own position alone, so the next write() still goes on where
    // the last one ended. A short write moves all three values on and goes round again.
    const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail();
    data += n;
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::finish() {
  if (failed_) return false;
  struct stat info;
  // Takes in what another writer put through fd(), which write() did not count; should fstat fail,
  // the count from write() stands.
  if (::fstat(fd_, &info) == 0) bytes_ = static_cast<std::uint64_t>(info.st_size);
  if (!collected_) return true;
  if (::lseek(fd_, 0, SEEK_SET) != 0) return fail();
  // The old bytes go only now, when the new ones are all there.
  if (rewritten_ && ::ftruncate(final_fd_, 0) != 0) return fail();
  FdSource collected(fd_);
  FdSink destination(final_fd_);
  char block[64 * 1024];
  while (const std::size_t n = collected.read(block, sizeof block)) {
    if (!destination.write(block, n)) return fail();
  }
  // A read of 0 ends the loop both at the end and on an error, so only this check tells a whole
  // copy from a cut one.
  if (collected.failed()) {
    errno = collected.error();
    return fail();
  }
  return true;
}

}  // namespace nuvor
