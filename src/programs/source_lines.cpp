#include "programs/source_lines.hpp"

#include <unistd.h>

namespace nuvor {

int FileLines::next_byte() {
  for (;;) {
    if (ended_) return -1;
    if (offset_ < buffer_offset_ || offset_ >= buffer_offset_ + buffer_size_) {
      const ssize_t n = ::pread(fd_, buffer_, sizeof buffer_, static_cast<off_t>(offset_));
      if (n <= 0) return -1;
      buffer_offset_ = offset_;
      buffer_size_ = static_cast<std::size_t>(n);
    }
    const auto byte = static_cast<unsigned char>(buffer_[offset_ - buffer_offset_]);
    ++offset_;
    if (byte == 26) {
      ended_ = true;
      return -1;
    }
    if (byte != '\r') return byte;
  }
}

bool FileLines::line(std::uint32_t wanted, std::string& text) {
  if (wanted == 0) return false;
  if (wanted < line_) {
    line_ = 1;
    line_start_ = 0;
  }
  // Read from the start of the line reached; the line asked for stays the
  // one reached, so that asking for it again reads only it.
  offset_ = line_start_;
  ended_ = false;
  text.clear();
  for (;;) {
    const int byte = next_byte();
    if (byte < 0) return line_ == wanted;  // the last line may have no line feed
    if (byte == '\n') {
      if (line_ == wanted) return true;
      ++line_;
      line_start_ = offset_;
      continue;
    }
    if (line_ == wanted) text.push_back(static_cast<char>(byte));
  }
}

}  // namespace nuvor
