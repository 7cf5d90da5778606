#include "driver/text_reader.hpp"

#include <algorithm>
#include <cstring>

namespace nuvor {

bool TextReader::refill() {
  pos_ = len_ = 0;
  while (!ended_ && len_ == 0) {
    std::size_t n = source_.read(buffer_, kBufferSize);
    if (n == 0) {
      ended_ = true;
      break;
    }
    // A Ctrl-Z ends the input for good: nothing from it on is delivered.
    if (const void* stop = std::memchr(buffer_, 26, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_);
      ended_ = true;
    }
    // Carriage returns vanish wherever they stand.
    if (std::memchr(buffer_, '\r', n) != nullptr) {
      n = static_cast<std::size_t>(std::remove(buffer_, buffer_ + n, '\r') - buffer_);
    }
    len_ = n;
  }
  return len_ != 0;
}

}  // namespace nuvor
