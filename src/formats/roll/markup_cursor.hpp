// The roll's shapes written straight into the text writer's buffer. A long
// roll has a shape for every note and a dozen attributes on each: through
// TextWriter::write every byte is looked at for a line feed, which cost more
// than everything else the roll does per note. The cursor copies its pieces
// whole instead and ends each line with "\r\n" itself, as the writer would.
//
// Everything put through it must be free of line feeds: the roll's own
// attribute names, numbers and note names. Text from outside (part names,
// file names) goes through TextWriter, after the cursor is done.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/text_writer.hpp"

namespace nuvor {

class MarkupCursor {
 public:
  explicit MarkupCursor(TextWriter& out) : out_(out) {}
  MarkupCursor(const MarkupCursor&) = delete;
  MarkupCursor& operator=(const MarkupCursor&) = delete;
  ~MarkupCursor() { done(); }

  // Hands what was written to the writer; the cursor may go on after it.
  void done() {
    if (begin_ != nullptr) out_.commit(static_cast<std::size_t>(at_ - begin_));
    begin_ = at_ = end_ = nullptr;
  }

  // The roll's own words: their length is known where they are written,
  // so the copy is a few moves.
  template <std::size_t N>
  MarkupCursor& operator<<(const char (&text)[N]) {
    static_assert(N - 1 <= kChunk);
    char* at = room(N - 1);
    std::memcpy(at, text, N - 1);
    at_ = at + (N - 1);
    return *this;
  }
  MarkupCursor& operator<<(std::string_view text) {
    if (text.size() > kChunk) return long_text(text);
    copy(text);
    return *this;
  }
  MarkupCursor& operator<<(char c) {
    char* at = room(1);
    *at = c;
    at_ = at + 1;
    return *this;
  }
  // "%d"
  MarkupCursor& operator<<(std::int64_t value) {
    char* from = room(kMostDigits);
    at_ = std::to_chars(from, from + kMostDigits, value).ptr;
    return *this;
  }
  MarkupCursor& operator<<(int value) { return *this << std::int64_t{value}; }

  // A value in hundredths as a decimal with no trailing zeros: 1250 as
  // "12.5", 1200 as "12".
  void hundredths(std::int64_t value) {
    if (value < 0) {
      *this << '-';
      value = -value;
    }
    *this << value / 100;
    const int fraction = static_cast<int>(value % 100);
    if (fraction == 0) return;
    char* at = room(3);
    *at++ = '.';
    *at++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) *at++ = static_cast<char>('0' + fraction % 10);
    at_ = at;
  }

  // The text stream's line end.
  void end_line() {
    char* at = room(2);
    at[0] = '\r';
    at[1] = '\n';
    at_ = at + 2;
  }

 private:
  static constexpr std::size_t kChunk = 4096;
  static constexpr std::size_t kMostDigits = 20;  // "-9223372036854775808"

  MarkupCursor& long_text(std::string_view text) {
    while (text.size() > kChunk) {
      copy(text.substr(0, kChunk));
      text.remove_prefix(kChunk);
    }
    copy(text);
    return *this;
  }

  void copy(std::string_view text) {
    if (text.empty()) return;
    char* at = room(text.size());
    std::memcpy(at, text.data(), text.size());
    at_ = at + text.size();
  }

  // Where `n` bytes (at most kChunk) may go now.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) [[unlikely]]
      more_room();
    return at_;
  }
  void more_room() {
    done();
    begin_ = at_ = out_.claim(kChunk);
    end_ = begin_ + kChunk;
  }

  TextWriter& out_;
  char* begin_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace nuvor
