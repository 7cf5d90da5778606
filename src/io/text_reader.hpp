// The reading half of the text-stream rules: carriage returns vanish wherever
// they stand, and a Ctrl-Z byte ends the input for good.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/byte_io.hpp"

namespace nuvor {

class TextReader {
 public:
  static constexpr int kEnd = -1;

  explicit TextReader(ByteSource& source) : source_(source) { buffer_[0] = kSentinel; }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next byte, 0 to 255, or kEnd. Carriage returns and everything from
  // a Ctrl-Z on were already taken out when the buffer was filled.
  int get() {
    if (next_ == end_ && !refill()) return kEnd;
    return *next_++;
  }

  // A scanner in a hurry reads the buffer itself: the unread bytes run from
  // cursor() to buffer_end(), and the byte at buffer_end() is always a NUL,
  // so a scan loop finds the end of the buffer without testing for it on
  // every byte. It hands its place back with set_cursor() before it calls
  // get() or refill().
  const unsigned char* cursor() const { return next_; }
  const unsigned char* buffer_end() const { return end_; }
  void set_cursor(const unsigned char* at) { next_ = at; }

  // Reads the next piece of the input once the buffer is used up; false at
  // the end of the input, with the buffer left empty.
  bool refill();

  // How many bytes of the text (carriage returns taken out) come before
  // `at`, a place in the buffer.
  std::uint64_t offset_of(const unsigned char* at) const {
    return delivered_before_ + static_cast<std::uint64_t>(at - buffer_);
  }

 private:
  static constexpr unsigned char kSentinel = 0;
  static constexpr std::size_t kBufferSize = 64 * 1024;
  ByteSource& source_;
  unsigned char buffer_[kBufferSize + 1];
  const unsigned char* next_ = buffer_;
  const unsigned char* end_ = buffer_;
  bool ended_ = false;
  std::uint64_t delivered_before_ = 0;  // bytes of the buffers before this one
};

}  // namespace nuvor
