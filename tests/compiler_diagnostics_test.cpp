// nvs2mid's reports in words: what a token found is called, how the tokens
// that could come instead are said (each kind once), and the form of a line.
#include "core/compiler_diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/byte_io.hpp"
#include "io/text_writer.hpp"

namespace nuvor {
namespace {

// Checks the wording of single tokens and of token sets against tables, then sends a series of
// reports through CompilerDiagnostics. The reports pass through a TextWriter into a string that is
// compared whole, so the order of the lines and their CR LF endings count too. The line and error
// counters are read between reports.
TEST(CompilerDiagnostics, FoundTokensInWords) {
  struct Case {
    std::string_view token;
    const char* words;
  };
  const Case cases[] = {
      {"TONE", "a note letter"},
      {"DIGIT", "a number"},
      {"EOF", "the end of the piece"},
      {"H", "the letter H"},
      {")", "')'"},
      {std::string_view("\x01", 1), "the byte 0x01"},
  };
  for (const Case& c : cases) EXPECT_EQ(found_in_words(c.token), c.words) << c.token;
}

TEST(CompilerDiagnostics, ExpectedTokensSayEachKindOnce) {
  struct Case {
    std::vector<std::string_view> tokens;
    const char* words;
  };
  // The words depend on the whole set: V, L and T fold into one phrase while | keeps its own, and
  // DIGIT is a number beside : but a length number beside . and ^.
  const Case cases[] = {
      {{")"}, "the ) that closes the chord"},
      {{"EOF", "TONE"}, "the end of the piece or a note or rest letter (A to G, P or R)"},
      {{"O", ">", "<"}, "an octave mark (O > <)"},
      {{"V", "L", "T", "|"}, "a directive (V L Q T @ and the others) or a bar line |"},
      {{"DIGIT", ":"}, "a number or a key or time signature : :"},
      // After a note the number is its length.
      {{"DIGIT", ".", "^"}, "a length number, a dot or a tie ^"},
      {{"&"}, "'&'"},
  };
  for (const Case& c : cases) EXPECT_EQ(expected_in_words(c.tokens), c.words);
}

// Without a column or the source's lines, a report names its line only.
TEST(CompilerDiagnostics, LinesInTheFormEditorsRead) {
  std::string text;
  StringSink sink(text);
  {
    TextWriter out(sink);
    CompilerDiagnostics diagnostics(out, "songs/waltz.NVS");
    diagnostics.warning(DiagnosticId::kIllegalLength, {3, 0});
    diagnostics.warning(DiagnosticId::kOctaveTooHigh, {4, 0});
    const std::string_view expected[] = {"|"};
    diagnostics.syntax_error({12, 0}, "DIGIT", expected, {});
    EXPECT_EQ(diagnostics.last_report_place(), (SourcePlace{12, 0}));
    diagnostics.warning(DiagnosticId::kNestingTooDeep, {13, 0});
    EXPECT_EQ(diagnostics.last_report_place(), (SourcePlace{13, 0}));
    diagnostics.error({}, "no line");
    EXPECT_EQ(diagnostics.syntax_errors(), 1);
  }
  EXPECT_EQ(text,
            "songs/waltz.NVS:3: warning: a length number of 0, or one that gives no ticks; the "
            "length was taken as 1\r\n"
            "songs/waltz.NVS:4: warning: the octave is above the highest one; it stays where it "
            "was\r\n"
            "songs/waltz.NVS:12: error: a number can't stand here; it takes a bar line |\r\n"
            "songs/waltz.NVS:13: warning: chords, tuplets and rhythm lists nested too deep\r\n"
            "songs/waltz.NVS: error: no line\r\n");
}

// A name turns a report off on a command line, so each is its own, in the
// form such names take, and leads back to its row.
TEST(DiagnosticTable, NamesAreDistinctAndLeadBackToTheirRow) {
  for (const DiagnosticInfo& row : kDiagnosticTable) {
    SCOPED_TRACE(std::string(row.name));
    for (char c : row.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-');
    EXPECT_EQ(diagnostic_named(row.name), &row);
  }
  EXPECT_EQ(diagnostic_named("no-such-warning"), nullptr);
}

// A warning raised by its console text is the row that holds that text.
TEST(DiagnosticTable, TextNamesTheWarningThatHoldsIt) {
  constexpr WarningId length("Illegal Length");
  constexpr WarningId key("Illegal KEY #");
  constexpr WarningId quote("Unclosed Quote");
  EXPECT_EQ(length.id, DiagnosticId::kIllegalLength);
  EXPECT_EQ(key.id, DiagnosticId::kIllegalKey);
  EXPECT_EQ(quote.id, DiagnosticId::kUnclosedQuote);
}

}  // namespace
}  // namespace nuvor
