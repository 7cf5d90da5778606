// The token scanner, seen through the library: the listing,
// the messages and, where it shows the tokens, the parser trace.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/crlf.hpp"
#include "support/parser_text.hpp"

namespace nuvor::testing {
namespace {

using namespace std::string_literals;

CompiledText run(std::string_view source, bool trace = false) {
  CompileSettings settings;
  settings.parser_trace = trace;
  return compile_both(source, settings);
}

// Both sources give the same listing, console (with the trace on, so the
// tokens themselves are compared) and result.
void expect_same(std::string_view a, std::string_view b) {
  const CompiledText ra = run(a, true);
  const CompiledText rb = run(b, true);
  EXPECT_EQ(ra.listing, rb.listing);
  EXPECT_EQ(ra.console, rb.console);
  EXPECT_EQ(ra.accepted, rb.accepted);
}

std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Case folding.

TEST(Scanner, LowerCaseIsReadAsUpperCase) {
  const CompiledText r = run("t120cdefgab");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.listing, crlf("TEMPO 120\n"
                            "  60  24  21  64 C 4\n"
                            "  62  24  21  64 D 4\n"
                            "  64  24  21  64 E 4\n"
                            "  65  24  21  64 F 4\n"
                            "  67  24  21  64 G 4\n"
                            "  69  24  21  64 A 4\n"
                            "  71  24  21  64 B 4\n"));
  const std::pair<const char*, const char*> pairs[] = {
      {"t120cdefgab", "T120CDEFGAB"},
      {"l4c o5d r4 p8", "L4C O5D R4 P8"},
      {"v10 q3 c k60", "V10 Q3 C K60"},
      {"@v100 m s1 y1,2 z3,4 ! c", "@V100 M S1 Y1,2 Z3,4 ! C"},
      {":#2: f c", ":#2: F C"},
      {"c#d-e+f=", "C#D-E+F="},
      {"v c", "V C"},  // also the error message names the same token
  };
  for (const auto& [lower, upper] : pairs) {
    SCOPED_TRACE(lower);
    expect_same(lower, upper);
  }
}

TEST(Scanner, RestLettersAndOctaveLetters) {
  EXPECT_EQ(run("r4").listing, crlf("   0  48   0   0 PAUSE\n"));
  EXPECT_EQ(run("p4").listing, crlf("   0  48   0   0 PAUSE\n"));
  EXPECT_EQ(run("o5c").listing, crlf("  72  24  21  64 C 5\n"));
}

TEST(Scanner, QuotedTextIsNotFolded) {
  const CompiledText r = run("\"abc XYZ\"t1");
  EXPECT_EQ(r.listing, crlf("abc XYZTEMPO 1\n"));
  EXPECT_TRUE(r.accepted);
}

// ---------------------------------------------------------------------------
// Quoted text and the line counter.

TEST(Scanner, QuotedTextLineFeedsAreCopiedAndCounted) {
  struct Case {
    std::string source;
    std::string listing;  // with plain line feeds
    int line;             // of the syntax error at ')'
  };
  const Case cases[] = {
      // A two-line quoted text, then ')' on the line after it: line 3.
      {"\"two\nlines\"\n)", "two\nlines", 3},
      {"\"a\nb\nc\" )", "a\nb\nc", 3},
      {"C4\n\"x\n\"\n\n)", "x\n  60  48  42  64 C 4\n", 5},
      {"\"\n\n\n\")", "\n\n\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.source));
    const CompiledText r = run(c.source);
    EXPECT_EQ(r.listing, crlf(c.listing));
    EXPECT_EQ(r.console, crlf(syntax_error(c.line, ")", kState1Expected)));
    EXPECT_FALSE(r.accepted);
  }
}

TEST(Scanner, LineFeedAfterANumberCountsForTheNextToken) {
  struct Case {
    std::string source;
    std::string listing;
    std::string console;
    bool accepted;
  };
  const Case cases[] = {
      {"C4\n)", std::string(kListingC4), syntax_error(2, ")", kState1Expected), false},
      {"T120\n)", "TEMPO 120\n", syntax_error(2, ")", kState1Expected), false},
      {"T120\n\n\n)", "TEMPO 120\n", syntax_error(4, ")", kState1Expected), false},
      {"C4 )", std::string(kListingC4), syntax_error(1, ")", kState1Expected), false},
      // V waits for its number; the note on the next line is the error.
      {"V\nC", std::string(kListingC), syntax_error(2, "TONE", "DIGIT"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.source));
    const CompiledText r = run(c.source);
    EXPECT_EQ(r.listing, crlf(c.listing));
    EXPECT_EQ(r.console, crlf(c.console));
    EXPECT_EQ(r.accepted, c.accepted);
  }
}

TEST(Scanner, QuotedTextOrderInTheListing) {
  struct Case {
    std::string source;
    std::string listing;  // plain line feeds
  };
  const Case cases[] = {
      // The parser must look past the text to finish these notes.
      {"C4\"x\"", "x  60  48  42  64 C 4\n"},
      {"C\"x\"", "x  60  24  21  64 C 4\n"},
      {"C.\"x\"", "x  60  36  31  64 C 4\n"},
      {"C4...\"x\"", "x  60  90  78  64 C 4\n"},
      {"C8\"x\"D8", "x  60  24  21  64 C 4\n  62  24  21  64 D 4\n"},
      // Inside a chord: before all its lines.
      {"(C\"x\"E)4", "x  60   0  42  64 C 4\n  64  48  42  64 E 4\n"},
      // These are finished before the next token is read.
      {"C4^\"x\"", "  60  48  54  64 C 4\nx"},
      {"C8^\"x\"D8", "  60  24  27  64 C 4\nx  62  24  21  64 D 4\n"},
      {"T120\"x\"", "TEMPO 120\nx"},
      {"|\"x\"", "BAR   2   0\nx"},
      {"C[C4]\"x\"", "  60  48  42  64 C 4\nx"},
      // Text first, directly followed by a note.
      {"\"x\"C4", "x  60  48  42  64 C 4\n"},
      {"\"abc\"T120", "abcTEMPO 120\n"},
      // An empty text writes nothing.
      {"C4\"\"D4", "  60  48  42  64 C 4\n  62  48  42  64 D 4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CompiledText r = run(c.source);
    EXPECT_EQ(r.listing, crlf(c.listing));
    EXPECT_EQ(r.console, "");
    EXPECT_TRUE(r.accepted);
  }
}

TEST(Scanner, QuotedTextBeforeATuplet) {
  // The group {CEG}4 must see whether a dot or a tie mark follows.
  const CompiledText plain = run("{CEG}4");
  const CompiledText with_text = run("{CEG}4\"x\"");
  ASSERT_FALSE(plain.listing.empty());
  EXPECT_EQ(with_text.listing, "x" + plain.listing);
  EXPECT_TRUE(with_text.accepted);
}

TEST(Scanner, TwoQuotedTextsInARow) {
  struct Case {
    std::string source;
    std::string listing;
    int line;
  };
  const Case cases[] = {
      {"\"a\"\"b\"C4", "a", 1},
      {"\"a\" \"b\" C4", "a", 1},
      {"\"a\"\t\"b\"", "a", 1},
      {"\"a\"\n\n\"b\nc\"\nC4", "a", 3},
      {"C4 \"a\"\"b\" D4", "a  60  48  42  64 C 4\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.source));
    const CompiledText r = run(c.source);
    // Only the first text is copied; the rest is never read.
    EXPECT_EQ(r.listing, crlf(c.listing));
    EXPECT_EQ(r.console, crlf(syntax_error(c.line, "\"", kState1Expected)));
    EXPECT_FALSE(r.accepted);
  }
}

// ---------------------------------------------------------------------------
// Numbers.

TEST(Scanner, NumbersWrapAt16Bits) {
  struct Case {
    const char* source;
    const char* listing;
  };
  const Case cases[] = {
      {"T65536", "TEMPO 0\n"},
      {"T32768", "TEMPO -32768\n"},
      {"T32767", "TEMPO 32767\n"},
      {"T65535", "TEMPO -1\n"},
      {"T65537", "TEMPO 1\n"},
      {"T100000", "TEMPO -31072\n"},  // 100000 - 65536 = 34464, read as signed
      {"T131072", "TEMPO 0\n"},
      {"T99999999999999999999", "TEMPO -1\n"},  // 10^20 - 1 = 65535 modulo 65536
      {"T0120", "TEMPO 120\n"},                 // leading zeros
      {"T000", "TEMPO 0\n"},
      {"T12C", "TEMPO 12\n  60  24  21  64 C 4\n"},  // the run ends at the letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CompiledText r = run(c.source);
    EXPECT_EQ(r.listing, crlf(c.listing));
    EXPECT_EQ(r.console, "");
    EXPECT_TRUE(r.accepted);
  }
}

TEST(Scanner, NoSignBelongsToANumber) {
  const CompiledText r = run("T-5 C");
  EXPECT_EQ(r.console, crlf(syntax_error(1, "-", "DIGIT")));
  EXPECT_EQ(r.listing, "");
  EXPECT_FALSE(r.accepted);
  // A number after a blank is a token of its own: "T1 2" is T1, then a
  // number that cannot start an element.
  const CompiledText r2 = run("T1 2");
  EXPECT_EQ(r2.listing, crlf("TEMPO 1\n"));
  EXPECT_EQ(r2.console, crlf(syntax_error(1, "DIGIT", kState1Expected)));
  EXPECT_FALSE(r2.accepted);
}

// ---------------------------------------------------------------------------
// End of input: NUL and Ctrl-Z.

TEST(Scanner, NulByteEndsTheParseLikeEndOfFile) {
  expect_same("C\0D"s, "C");
  expect_same("C\0)"s, "C");
  expect_same("C4\0\"x\"D"s, "C4");
  expect_same("\0C"s, "");
  const CompiledText r = run("C\0D"s);
  EXPECT_EQ(r.listing, crlf(kListingC));
  EXPECT_EQ(r.console, "");
  EXPECT_TRUE(r.accepted);
  // Inside an element: the same message as at the end of the file.
  const CompiledText v =
      run("V\0"
          "5"s);
  EXPECT_EQ(v.console, crlf(syntax_error(1, "EOF", "DIGIT")));
  EXPECT_EQ(v.listing, "");
  EXPECT_TRUE(v.accepted);
  expect_same(
      "V\0"
      "5 C"s,
      "V");
}

TEST(Scanner, NulByteInsideQuotedTextIsCopied) {
  const CompiledText r = run("\"a\0b\"T1"s);
  EXPECT_EQ(r.listing, "a\0bTEMPO 1\r\n"s);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.console, "");
}

TEST(Scanner, CtrlZEndsTheInput) {
  expect_same(
      "C\x1a"
      "D",
      "C");
  expect_same("C\x1a)", "C");
  expect_same("C4\x1a\n\nD4\n)", "C4");
  expect_same("\"ab\"\x1a\"cd\"", "\"ab\"");
  expect_same("\x1a)", "");
  const CompiledText r = run("C4\x1a )");
  EXPECT_EQ(r.listing, crlf(kListingC4));
  EXPECT_EQ(r.console, "");
  EXPECT_TRUE(r.accepted);
  // Inside an element, like the end of the file.
  const CompiledText v =
      run("V\x1a"
          "5");
  EXPECT_EQ(v.console, crlf(syntax_error(1, "EOF", "DIGIT")));
  EXPECT_TRUE(v.accepted);
}

// ---------------------------------------------------------------------------
// Pieces of the input. The source is read in pieces of whatever size the
// source hands over; a token, a number, quoted text or a line end that
// straddles two pieces must read exactly as in one piece.

TEST(Scanner, PiecesOfTheInputReadAsOne) {
  const std::string sources[] = {
      "T120 :4/4: V100 C4 D16. E8.. F32^ | G",
      "C12345 D65537 E0 L4 C",  // numbers longer than a piece, wrapping, zero
      "\"a quoted text\nover two lines\" C4 \"\"\"x\" D",  // texts, a quote right after one
      "C4\r\nD8\r\n\r\nE4\r\n)",                           // line ends and a syntax error on line 4
      "C4 D\0E4",                                          // a NUL byte ends the parse
      "C4 D8\x1a E4 )",                                    // and so does Ctrl-Z
      "C4 \"never closed\nD4",  // the end of the input inside quoted text
      "(CEG)4 [C8 C16 | C16] {CDE}8 C*8",
      "T",  // the end of the input where a number was due
  };
  for (const std::string& source : sources) {
    const CompiledText whole = run(source, true);
    for (std::size_t piece : {1, 2, 3, 5, 8}) {
      SCOPED_TRACE(printable(source) + " in pieces of " + std::to_string(piece));
      CompileSettings traced;
      traced.parser_trace = true;
      const CompiledText pieces = compile_both(source, traced, piece);
      EXPECT_EQ(pieces.listing, whole.listing);
      EXPECT_EQ(pieces.console, whole.console);
      EXPECT_EQ(pieces.accepted, whole.accepted);
    }
  }
}

// A number that straddles the reader's own buffer, with the whole source
// handed over at once: the first digits end one buffer, the rest begin the next.
TEST(Scanner, NumberAcrossTheReadBuffer) {
  for (std::size_t blanks = 65530; blanks < 65540; ++blanks) {
    const std::string source = std::string(blanks, ' ') + "T1234 C";
    const CompiledText r = run(source);
    EXPECT_EQ(r.listing, crlf("TEMPO 1234\n  60  24  21  64 C 4\n")) << blanks;
    EXPECT_EQ(r.console, "");
  }
}

// ---------------------------------------------------------------------------
// Carriage returns.

TEST(Scanner, CrLfLineEndsParseLikeLineFeeds) {
  const std::string lf = "T120\nC4 D\n\"x\ny\"\nE8\n)\nF\n";
  std::string crlf_source;
  for (char c : lf) {
    if (c == '\n') crlf_source += '\r';
    crlf_source += c;
  }
  expect_same(crlf_source, lf);
  const CompiledText r = run(crlf_source);
  EXPECT_EQ(r.listing, crlf("TEMPO 120\n"
                            "  60  48  42  64 C 4\n"
                            "x\ny"
                            "  62  24  21  64 D 4\n"
                            "  64  24  21  64 E 4\n"));
  EXPECT_EQ(r.console, crlf(syntax_error(6, ")", kState1Expected)));
  EXPECT_FALSE(r.accepted);
}

TEST(Scanner, StrayCarriageReturnsAreDropped) {
  const std::pair<std::string, std::string> pairs[] = {
      {"C\r4", "C4"},
      {"T1\r2\r0", "T120"},
      {"\r\r\rC", "C"},
      {"C\rD", "CD"},
      {"V\r\r5 C", "V5 C"},
      {"\r\r)", ")"},          // a carriage return is no line end: line 1
      {"\r\n\r\n)", "\n\n)"},  // line 3
      {"\n\r)", "\n)"},        // line 2
      {"C4\r.", "C4."},
      {"\"a\rb\"C", "\"ab\"C"},  // also inside quoted text
      {"\"a\r\nb\"C", "\"a\nb\"C"},
  };
  for (const auto& [with_cr, without] : pairs) {
    SCOPED_TRACE(printable(with_cr));
    expect_same(with_cr, without);
  }
  EXPECT_EQ(run("\"a\rb\"").listing, "ab");
  EXPECT_EQ(run("\"a\r\nb\"").listing, "a\r\nb");
  EXPECT_EQ(run("\r\r)").console, crlf(syntax_error(1, ")", kState1Expected)));
}

// ---------------------------------------------------------------------------
// Bytes that are not part of the notation.

TEST(Scanner, HighBytesOutsideQuotesAreSyntaxErrors) {
  for (int b : {128, 129, 160, 200, 254, 255}) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    const CompiledText r = run("C" + byte + "D");
    EXPECT_EQ(r.listing, crlf(kListingC));
    EXPECT_EQ(r.console, crlf(syntax_error(1, byte, kState1Expected)));
    EXPECT_FALSE(r.accepted);
  }
}

TEST(Scanner, HighBytesInsideQuotesAreCopiedUnchanged) {
  std::string text;
  for (int b = 128; b <= 255; ++b) text += static_cast<char>(b);
  const CompiledText r = run("\"" + text + "\"T1");
  EXPECT_EQ(r.listing, text + "TEMPO 1\r\n");
  EXPECT_EQ(r.console, "");
  EXPECT_TRUE(r.accepted);
}

TEST(Scanner, OnlySpaceTabAndLineFeedAreWhiteSpace) {
  expect_same("C\tD \n E", "CDE");
  for (char c : {'\f', '\v'}) {
    SCOPED_TRACE(static_cast<int>(c));
    const CompiledText r = run(std::string("C") + c + "D");
    EXPECT_EQ(r.listing, crlf(kListingC));
    EXPECT_EQ(r.console, crlf(syntax_error(1, std::string(1, c), kState1Expected)));
    EXPECT_FALSE(r.accepted);
  }
}

TEST(Scanner, OtherCharactersAreTokensOfTheirOwn) {
  // Lower-case letters that are not notes fold to their character tokens:
  // 'x' is reported as X, '$' as itself.
  const CompiledText x = run("C x");
  EXPECT_EQ(x.console, crlf(syntax_error(1, "X", kState1Expected)));
  const CompiledText dollar = run("C $");
  EXPECT_EQ(dollar.console, crlf(syntax_error(1, "$", kState1Expected)));
  EXPECT_EQ(dollar.listing, crlf(kListingC));
}

}  // namespace
}  // namespace nuvor::testing
