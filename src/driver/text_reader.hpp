// The reading half of the text-stream rules: carriage returns vanish wherever
// they stand, and a Ctrl-Z byte ends the input for good.
#pragma once

#include <cstddef>

#include "driver/byte_io.hpp"

namespace nuvor {

class TextReader {
 public:
  static constexpr int kEnd = -1;

  explicit TextReader(ByteSource& source) : source_(source) {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next byte, 0 to 255, or kEnd. Carriage returns and everything from
  // a Ctrl-Z on were already taken out when the buffer was filled.
  [[gnu::always_inline]] int get() {
    if (pos_ == len_ && !refill()) return kEnd;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }

  // Gives back the byte that get() just returned (not kEnd).
  void unget() { --pos_; }

 private:
  bool refill();

  static constexpr std::size_t kBufferSize = 64 * 1024;
  ByteSource& source_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  char buffer_[kBufferSize];
};

}  // namespace nuvor
