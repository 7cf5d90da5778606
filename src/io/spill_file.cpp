#include "io/spill_file.hpp"

#include "io/unnamed_file.hpp"

namespace nuvor {

SpillFile::~SpillFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SpillFile::append(const char* data, std::size_t size) {
  if (failed_) return false;
  if (size == 0) return true;
  if (file_ == nullptr) file_ = open_unnamed_stream();
  if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) {
    failed_ = true;
    return false;
  }
  held_ += size;
  return true;
}

bool SpillFile::start_reading() {
  if (failed_ || file_ == nullptr) return !failed_;
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  return !failed_;
}

std::size_t SpillFile::read(char* buffer, std::size_t capacity) {
  if (failed_ || file_ == nullptr || held_ == 0) return 0;
  const std::size_t n = std::fread(buffer, 1, capacity < held_ ? capacity : held_, file_);
  if (n == 0) failed_ = true;  // fewer bytes than were written
  held_ -= n;
  return n;
}

void SpillFile::clear() {
  held_ = 0;
  if (file_ != nullptr && !failed_ && std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
}

}  // namespace nuvor
