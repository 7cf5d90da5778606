// The compile's reports in the form compilers use, which editors and build
// tools read: "FILE:LINE: error: ..." and "FILE:LINE: warning: ...", in words
// a musician knows rather than the parser's own symbols. The words come from
// two small tables (warnings, and tokens), so a report is one lookup and one
// line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/text_writer.hpp"
#include "output/diagnostics.hpp"

namespace nuvor {

class CompilerDiagnostics final : public Diagnostics {
 public:
  // Writes to `out`, naming the source `file_name` ("<stdin>" for standard input).
  CompilerDiagnostics(TextWriter& out, std::string_view file_name)
      : out_(out), file_name_(file_name) {}

  void warning(std::string_view what, std::int64_t line) override;
  void syntax_error(std::int64_t line, std::string_view found,
                    std::span<const std::string_view> expected) override;

  // "FILE:LINE: error: TEXT\n" for reports of the program's own (where the
  // compile stopped); line 0 leaves the line out.
  void error(std::int64_t line, std::string_view text);

  long syntax_errors() const { return syntax_errors_; }
  // The line of the last warning or error: where a compile that gave up
  // stopped (a syntax error, or nesting too deep).
  std::int64_t last_report_line() const { return last_report_line_; }

 private:
  void begin(std::int64_t line, std::string_view kind);

  TextWriter& out_;
  std::string file_name_;
  long syntax_errors_ = 0;
  std::int64_t last_report_line_ = 0;
};

// The words for a token found where it cannot stand ("the letter H", "a
// number", "the end of the piece").
std::string found_in_words(std::string_view token_name);
// The words for the tokens the parse could take instead, the same word said
// once: "a note or rest letter, a bar line | or the end of the piece".
std::string expected_in_words(std::span<const std::string_view> token_names);
// The words for a warning the compile writes ("Illegal Length"); the
// warning itself when it has none.
std::string_view warning_in_words(std::string_view what);

}  // namespace nuvor
