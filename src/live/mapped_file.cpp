/*
 * Holds one read-only, private mapping of a regular, non-empty file, which the destructor gives
 * back. The mapping stays valid after its descriptor is closed, so open keeps no descriptor past
 * its return.
 */
#include "live/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nuvor {

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

std::string MappedFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info;
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
    // mmap refuses a length of 0, so an empty file is turned away here with words of its own.
    problem = "not a file with something in it";
  } else {
    void* data =
        ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      problem = std::strerror(errno);
    } else {
      data_ = data;
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  ::close(fd);
  return problem;
}

}  // namespace nuvor
