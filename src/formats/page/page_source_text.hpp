// The source as a page shows it: one block per line, with its number, so
// that the page's script can find any line and column of it.
//
// Columns on the page must count as the compile counts them
// (io/source_place.hpp): every character of the line becomes exactly one
// character of the page. A well-formed UTF-8 sequence is copied; any other
// character (a byte that can't start a sequence, or a sequence that is cut
// short, too long, overlong or out of range) and every control character but
// the tab becomes one U+FFFD. Continuation bytes at the very start of a line
// belong to no character and are left out; carriage returns are not text.
// The bytes arrive in pieces of any size; memory stays the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/text_writer.hpp"

namespace nuvor {

class PageSourceText {
 public:
  explicit PageSourceText(TextWriter& out) : out_(out) {}

  void write(std::string_view bytes);
  // Closes the last line. Call once.
  void finish();

 private:
  void take(unsigned char byte);
  void open_line();
  void close_line();
  // Writes the character gathered so far, if any.
  void flush_character();

  TextWriter& out_;
  std::int64_t lines_ = 0;  // lines opened so far
  std::int64_t line_ = 0;   // the line open, 0 between lines
  unsigned char character_[4] = {};
  std::size_t length_ = 0;  // bytes of character_ gathered; more than 4: ill-formed
};

}  // namespace nuvor
