/*
 * Provides a seekable descriptor for a source, so that rewind can start a second reading. A named
 * file is opened directly and must be a regular file; standard input is first copied whole into a
 * temporary file. The destructor closes whatever fd_ holds, also when open failed halfway.
 */
#include "driver/source_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "driver/nvs2mid_options.hpp"

namespace nuvor {

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SourceFile::open(const std::string& name) {
  if (name == kStandardStream) {
    display_name_ = "<stdin>";
    return spool_standard_input();
  }
  display_name_ = name;
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // fstat asks about the open descriptor, so identity_ describes the very file that will be read.
  if (fd_ < 0 || ::fstat(fd_, &identity_) != 0 || !S_ISREG(identity_.st_mode)) {
    return "can't open " + name + " for input";
  }
  return {};
}

bool SourceFile::rewind() {
  return ::lseek(fd_, 0, SEEK_SET) == 0;
}

// Copies standard input, a block at a time, into a temporary file that has
// no name, so memory stays the same whatever the length of the piece.
std::string SourceFile::spool_standard_input() {
  if (::fstat(STDIN_FILENO, &identity_) != 0) return "can't read standard input";
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) return "can't find a folder for temporary files";
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Reached when the folder's file system does not support O_TMPFILE, for example; the name is
    // removed right after creation and fd_ keeps the data reachable.
    std::string pattern = (folder / "nvs2mid-stdin-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return "can't make a temporary file in " + folder.string();
    ::unlink(pattern.c_str());
  }
  std::array<char, 64 * 1024> block;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return "can't read standard input";
    if (got == 0) break;
    std::size_t put = 0;
    // write may take less than it is offered: with 65536 bytes read and 40000 written, the next
    // call offers the remaining 25536.
    while (put < static_cast<std::size_t>(got)) {
      const ssize_t n = ::write(fd_, block.data() + put, static_cast<std::size_t>(got) - put);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return "can't copy standard input to a temporary file";
      put += static_cast<std::size_t>(n);
    }
  }
  // Copying leaves the offset at the end, so it must return to 0 before the first reading.
  return rewind() ? std::string() : "can't read standard input again";
}

}  // namespace nuvor
