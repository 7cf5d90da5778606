// The writing half of the text-stream rules: every line feed is stored as a
// carriage return and a line feed. Output collects in a fixed buffer and goes
// to the sink in large pieces; numbers are formatted by hand because this is
// the hot path of every listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/byte_io.hpp"

namespace nuvor {

class TextWriter {
 public:
  explicit TextWriter(ByteSink& sink) : sink_(sink) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter() { flush(); }

  void put(char c) {
    if (c == '\n') {
      reserve(2);
      buffer_[len_++] = '\r';
    } else {
      reserve(1);
    }
    buffer_[len_++] = c;
  }

  void write(std::string_view text) {
    if (text.size() <= kBufferSize / 4) {
      // One check for the worst case, every byte a line feed.
      reserve(2 * text.size());
      for (char c : text) {
        if (c == '\n') buffer_[len_++] = '\r';
        buffer_[len_++] = c;
      }
      return;
    }
    for (char c : text) put(c);
  }

  // "%d"
  void write_int(std::int64_t value) { write_padded(value, 0); }

  // "%<width>d": right-aligned, blanks on the left, wider when it must be.
  void write_padded(std::int64_t value, int width) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[n++] = '-';
    reserve(static_cast<std::size_t>(n > width ? n : width));
    for (int pad = width - n; pad > 0; --pad) buffer_[len_++] = ' ';
    while (n != 0) buffer_[len_++] = digits[--n];
  }

  // Room for `n` bytes written directly, without the line-feed rule: the
  // caller stores its own "\r\n" and then calls commit with what it used.
  char* claim(std::size_t n) {
    reserve(n);
    return buffer_ + len_;
  }
  void commit(std::size_t used) { len_ += used; }

  // Hands everything buffered to the sink; remembers a failed write.
  void flush();

  // True once any write to the sink has failed.
  bool failed() const { return failed_; }

 private:
  void reserve(std::size_t n) {
    if (len_ + n > kBufferSize) flush();
  }

  static constexpr std::size_t kBufferSize = 64 * 1024;
  ByteSink& sink_;
  std::size_t len_ = 0;
  bool failed_ = false;
  char buffer_[kBufferSize];
};

}  // namespace nuvor
