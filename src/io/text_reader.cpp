#include "io/text_reader.hpp"

#include <algorithm>
#include <cstring>

namespace nuvor {

bool TextReader::refill() {
  char* const bytes = reinterpret_cast<char*>(buffer_);
  std::size_t len = 0;
  delivered_before_ += static_cast<std::uint64_t>(end_ - buffer_);
  while (!ended_ && len == 0) {
    std::size_t n = source_.read(bytes, kBufferSize);
    if (n == 0) {
      ended_ = true;
      break;
    }
    // A Ctrl-Z ends the input for good: nothing from it on is delivered.
    if (const void* stop = std::memchr(bytes, 26, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(stop) - bytes);
      ended_ = true;
    }
    // Carriage returns vanish wherever they stand.
    if (std::memchr(bytes, '\r', n) != nullptr) {
      n = static_cast<std::size_t>(std::remove(bytes, bytes + n, '\r') - bytes);
    }
    len = n;
  }
  next_ = buffer_;
  end_ = buffer_ + len;
  buffer_[len] = kSentinel;
  return len != 0;
}

}  // namespace nuvor
