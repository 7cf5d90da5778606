// Standard output as the compile sees it: warnings that name the source
// line, syntax errors, the parser trace and the debug echo all go here, in
// the order they are written.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/text_writer.hpp"

namespace nuvor {

class Console {
 public:
  Console(TextWriter& out, const std::int64_t& line) : out_(out), line_(line) {}

  // "<what> line %d.\n" with the line the scanner has reached. Warnings are
  // rare, so they stay out of the way of the code that may write them.
  [[gnu::cold, gnu::noinline]] void warn(std::string_view what) { warn_at(what, line_); }
  [[gnu::cold, gnu::noinline]] void warn_at(std::string_view what, std::int64_t line);

  std::int64_t line() const { return line_; }
  TextWriter& out() { return out_; }

 private:
  TextWriter& out_;
  const std::int64_t& line_;
};

}  // namespace nuvor
