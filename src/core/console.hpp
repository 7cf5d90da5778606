// Standard output as the compile sees it: warnings that name the source
// line, syntax errors, the parser trace and the debug echo all go here, in
// the order they are written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/diagnostics.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

class Console {
 public:
  // Warnings and syntax errors go to `diagnostics` when one is given, else
  // to `out` in the listing compiler's formats.
  Console(TextWriter& out, const std::int64_t& line, Diagnostics* diagnostics = nullptr)
      : out_(out), line_(line), diagnostics_(diagnostics) {}

  // Where reports arise when places are kept: the compile keeps `place` up
  // to date (the rule being reduced, the token found at a syntax error).
  // The diagnostics get it; the listing compiler's formats name the line
  // the scanner has reached, as ever.
  void follow(const SourcePlace* place) { place_ = place; }

  // "<text> line %d.\n", the warning's text from its row, with the line the
  // scanner has reached. Warnings are rare, so they stay out of the way of
  // the code that may write them.
  [[gnu::cold, gnu::noinline]] void warn(WarningId what);
  // The same about the element at `at`.
  [[gnu::cold, gnu::noinline]] void warn_at(WarningId what, SourcePlace at);
  // "syntax error line %d near \"%s\"\n\t: expecting %s...\n" on the line
  // the scanner has reached.
  [[gnu::cold, gnu::noinline]] void syntax_error(std::string_view found,
                                                 std::span<const std::string_view> expected,
                                                 OpenBracket open = {});

  std::int64_t line() const { return line_; }
  TextWriter& out() { return out_; }

 private:
  TextWriter& out_;
  SourcePlace here() const;

  const std::int64_t& line_;
  Diagnostics* diagnostics_;
  const SourcePlace* place_ = nullptr;
};

}  // namespace nuvor
