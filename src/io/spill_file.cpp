/*
 * Gathers appended bytes in a buffer that overflows into a temporary stream, then hands them back
 * in the same order. One buffer serves both directions, so the calls go in phases: append,
 * start_reading, read until 0, then clear before the next append. A failure sticks, and clear does
 * not lift it.
 */
#include "io/spill_file.hpp"

#include <cstring>

#include "io/unnamed_file.hpp"

namespace nuvor {

SpillFile::~SpillFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SpillFile::append(const char* data, std::size_t size) {
  if (failed_) return false;
  if (size == 0) return true;
  if (file_ == nullptr) {
    file_ = open_unnamed_stream();
    if (file_ == nullptr) {
      failed_ = true;
      return false;
    }
    buffer_ = std::make_unique<char[]>(kBufferSize);
  }
  // With 32,000 bytes buffered and 1,000 to add, only 768 are free, so the buffer is written out
  // first.
  if (size > kBufferSize - used_ && !drain()) return false;
  // A piece this large skips the buffer, which is empty by now, so the order of the bytes holds.
  if (size >= kBufferSize) {
    if (std::fwrite(data, 1, size, file_) != size) {
      failed_ = true;
      return false;
    }
  } else {
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
  }
  held_ += size;
  return true;
}

bool SpillFile::drain() {
  if (used_ != 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool SpillFile::start_reading() {
  if (failed_ || file_ == nullptr) return !failed_;
  if (!drain() || std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  used_ = taken_ = 0;
  return !failed_;
}

bool SpillFile::refill() {
  // clear() rewinds without truncating, so older bytes may lie beyond the held ones; this limit
  // keeps them from being read. 40,000 held bytes come back as 32,768 and then 7,232.
  const std::size_t want = held_ < kBufferSize ? held_ : kBufferSize;
  used_ = std::fread(buffer_.get(), 1, want, file_);
  taken_ = 0;
  return used_ != 0;
}

std::size_t SpillFile::read(char* buffer, std::size_t capacity) {
  if (failed_ || file_ == nullptr || held_ == 0) return 0;
  if (taken_ == used_ && !refill()) {
    failed_ = true;  // fewer bytes than were written
    return 0;
  }
  std::size_t n = used_ - taken_;
  if (n > capacity) n = capacity;
  std::memcpy(buffer, buffer_.get() + taken_, n);
  taken_ += n;
  held_ -= n;
  return n;
}

void SpillFile::clear() {
  held_ = used_ = taken_ = 0;
  if (file_ != nullptr && !failed_ && std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
}

}  // namespace nuvor
