/*
 * Decides whether an output name may be written, then carries the bytes to its descriptor.
 * output_refusal must run before open, because open truncates an existing file at once. After
 * that, write and close share failed_, so one failed write stops the later ones and makes close
 * report failure until the next open clears it.
 */
#include "driver/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "driver/nvs2mid_options.hpp"
#include "io/file_identity.hpp"

namespace nuvor {

namespace {

// The first bytes of a file, for the content checks.
std::string file_head(const std::string& name) {
  std::string head(kHeadBytes, '\0');
  // O_NONBLOCK keeps the open from waiting should the name turn out to be a pipe.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A file shorter than kHeadBytes gives a shorter head, without zero padding.
  head.resize(got);
  return head;
}

}  // namespace

std::string output_refusal(const std::string& name, const OutputFormatInfo& format, bool force,
                           std::span<const struct stat> sources) {
  if (name == kStandardStream) return {};
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return {};  // a new file, or one open() will report
  for (const struct stat& source : sources) {
    if (names_file(name, source)) return "won't overwrite the source " + name;
  }
  if (S_ISDIR(info.st_mode)) return "can't write " + name + ": it is a directory";
  // Tested after the sources and directories, so force cannot lift those refusals.
  if (!S_ISREG(info.st_mode) || info.st_size == 0 || force) return {};
  if (format.looks_like_ours(file_head(name))) return {};
  return "won't overwrite " + name + ": it is not a " + std::string(format.description) +
         " that nvs2mid wrote (--force replaces it)";
}

bool OutputFile::open(const std::string& name) {
  close();
  failed_ = false;
  bytes_ = 0;
  standard_output_ = name == kStandardStream;
  if (standard_output_) {
    fd_ = STDOUT_FILENO;
    return true;
  }
  fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool OutputFile::write(const char* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  FdSink sink(fd_);
  if (!sink.write(data, size)) {
    failed_ = true;
    return false;
  }
  bytes_ += size;
  return true;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed_;
  // Standard output is let go of but stays open; for a file, an error from close itself counts as
  // a failed write.
  if (!standard_output_ && ::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace nuvor
