// Standard output as the compile sees it: warnings that name the source
// line, syntax errors, the parser trace and the debug echo all go here, in
// the order they are written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/text_writer.hpp"
#include "output/diagnostics.hpp"

namespace nuvor {

class Console {
 public:
  // Warnings and syntax errors go to `diagnostics` when one is given, else
  // to `out` in the listing compiler's formats.
  Console(TextWriter& out, const std::int64_t& line, Diagnostics* diagnostics = nullptr)
      : out_(out), line_(line), diagnostics_(diagnostics) {}

  // "<what> line %d.\n" with the line the scanner has reached. Warnings are
  // rare, so they stay out of the way of the code that may write them.
  [[gnu::cold, gnu::noinline]] void warn(std::string_view what) { warn_at(what, line_); }
  [[gnu::cold, gnu::noinline]] void warn_at(std::string_view what, std::int64_t line);
  // "syntax error line %d near \"%s\"\n\t: expecting %s...\n" on the line
  // the scanner has reached.
  [[gnu::cold, gnu::noinline]] void syntax_error(std::string_view found,
                                                 std::span<const std::string_view> expected);

  std::int64_t line() const { return line_; }
  TextWriter& out() { return out_; }

 private:
  TextWriter& out_;
  const std::int64_t& line_;
  Diagnostics* diagnostics_;
};

}  // namespace nuvor
