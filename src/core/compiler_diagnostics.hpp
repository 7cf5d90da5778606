// The compile's reports in the form compilers use, which editors and build
// tools read: "FILE:LINE: error: ..." and "FILE:LINE: warning: ...", in words
// a musician knows rather than the parser's own symbols. The words come from
// two small tables (warnings, and tokens), so a report is one lookup and one
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/diagnostics.hpp"
#include "io/text_writer.hpp"

namespace nuvor {

// The text of a source line, for the excerpt under a report: line `line`
// without its line feed, as the compile read it (carriage returns taken
// out); false when there is no such line.
class SourceLines {
 public:
  virtual ~SourceLines() = default;
  virtual bool line(std::uint32_t line, std::string& text) = 0;
};

// Hears every line of report as it is written, with its place and its words
// as nvs2mid prints them (a page lists them beside the text).
class ReportListener {
 public:
  enum class Kind { kError, kWarning, kNote };
  virtual ~ReportListener() = default;
  virtual void reported(Kind kind, SourcePlace at, std::string_view words) = 0;
};

class CompilerDiagnostics final : public Diagnostics {
 public:
  // Writes to `out`, naming the source `file_name` ("<stdin>" for standard
  // input). With `lines`, each report shows its source line and a caret
  // under the column; with `color`, in the colours compilers use on a
  // terminal.
  CompilerDiagnostics(TextWriter& out, std::string_view file_name, SourceLines* lines = nullptr,
                      bool color = false)
      : out_(out), file_name_(file_name), lines_(lines), color_(color) {}

  void warning(DiagnosticId what, SourcePlace at) override;
  // "FILE:LINE:COL: warning: ... [-Whabit-flat-b]" with its excerpt, and
  // the fix as a note.
  void hint(const Hint& hint) override;
  void syntax_error(SourcePlace at, std::string_view found,
                    std::span<const std::string_view> expected, OpenBracket open) override;

  // "FILE:LINE:COL: error: TEXT\n" for reports of the program's own (where
  // the compile stopped), without an excerpt; an unknown place is left out.
  void error(SourcePlace at, std::string_view text);

  // Every report from now on also goes to `listener` (nullptr: none).
  void listen(ReportListener* listener) { listener_ = listener; }

  long syntax_errors() const { return syntax_errors_; }
  // The place of the last warning or error: where a compile that gave up
  // stopped (a syntax error, or nesting too deep).
  SourcePlace last_report_place() const { return last_report_place_; }

 private:
  using Kind = ReportListener::Kind;
  // The first line of a report, then its excerpt when `excerpt`.
  void report(Kind kind, SourcePlace at, std::string_view text, bool excerpt);
  void excerpt(SourcePlace at);
  void paint(std::string_view colour);

  TextWriter& out_;
  std::string file_name_;
  SourceLines* lines_;
  bool color_;
  ReportListener* listener_ = nullptr;
  long syntax_errors_ = 0;
  SourcePlace last_report_place_;
  std::string line_text_;
};

// The source line as an excerpt shows it, and the line under it with the
// caret at `column`: every character before the column becomes a blank in
// the caret line, a tab stays a tab so that both lines line up. A line too
// long for a terminal is cut to a window around the column, marked "...".
struct Excerpt {
  std::string line;
  std::string caret_indent;  // what precedes the caret
};
Excerpt excerpt_of(std::string_view line, std::uint32_t column);

// The words for a token found where it cannot stand ("the letter H", "a
// number", "the end of the piece").
std::string found_in_words(std::string_view token_name);
// The words for the tokens the parse could take instead, the same word said
// once: "a note or rest letter, a bar line | or the end of the piece".
std::string expected_in_words(std::span<const std::string_view> token_names);
// The whole sentence of a syntax error: "the letter H can't stand here; it
// takes ...".
std::string syntax_error_in_words(std::string_view found,
                                  std::span<const std::string_view> expected);
// The note under a syntax error that names the bracket still open ("the
// chord ( opened here").
std::string_view open_bracket_in_words(char bracket);
// nvs2mid's words for a warning, from its row of the table.
constexpr std::string_view warning_in_words(DiagnosticId what) {
  return diagnostic_info(what).words;
}

// The last line about a source with syntax errors: where the compile stopped
// (or that it went on past them) and what the `count` outputs named
// `written` hold.
std::string faulty_source_note(bool accepted, std::string_view written, std::size_t count);

}  // namespace nuvor
