// Syntax-error messages, error recovery and the trace of recovery, through the library.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "support/crlf.hpp"
#include "support/parser_text.hpp"

namespace nuvor::testing {
namespace {

// Recovery in state 1: shift error, reduce it to an element, back to 1.
const std::string kErrorElement =
    trace_shift(1, "error") + trace_reduce(24, "element : error") + kElementDone;
// A bare note whose tone has just been reduced (state 70 on).
const std::string kBareNoteTail = trace_reduce(70, "digit :") + trace_reduce(120, "leng : digit") +
                                  trace_reduce(118, "length : leng") +
                                  trace_reduce(117, "note : tone length") +
                                  trace_reduce(74, "element : note") + kElementDone;
const std::string kBareNote =
    trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") + kBareNoteTail;

TEST(SyntaxError, MessageFormat) {
  // Written out literally: the first line names the line and the token in
  // double quotes, the second starts with a tab.
  const CompiledText r = plain("V C");
  EXPECT_EQ(r.console, "syntax error line 1 near \"TONE\"\r\n\t: expecting DIGIT\r\n");
  const CompiledText s = plain("C )");
  EXPECT_EQ(s.console,
            "syntax error line 1 near \")\"\r\n"
            "\t: expecting EOF : | _ M S V L Q T @ Y Z ! { O > < TONE K (\r\n");
  // The helper builds the same text.
  EXPECT_EQ(crlf(syntax_error(1, "TONE", "DIGIT")), r.console);
  EXPECT_EQ(crlf(syntax_error(1, ")", kState1Expected)), s.console);
}

TEST(SyntaxError, TraceOfVC) {
  // The whole trace of a V without its number, line by line.
  const CompiledText r = traced("V C");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, crlf(kListingC));
  EXPECT_EQ(r.console, crlf("[yydebug]   0: reduce by mml :\n"
                            "[yydebug]   1: shift V\n"
                            "syntax error line 1 near \"TONE\"\n"
                            "\t: expecting DIGIT\n"
                            "[yydebug]  44: uncovers 1\n"
                            "[yydebug]   1: shift error\n"
                            "[yydebug]  24: reduce by element : error\n"
                            "[yydebug]  69: reduce by mml : mml element\n"
                            "[yydebug]   1: shift TONE\n"
                            "[yydebug]  25: reduce by tone : TONE\n"
                            "[yydebug]  70: reduce by digit :\n"
                            "[yydebug] 120: reduce by leng : digit\n"
                            "[yydebug] 118: reduce by length : leng\n"
                            "[yydebug] 117: reduce by note : tone length\n"
                            "[yydebug]  74: reduce by element : note\n"
                            "[yydebug]  69: reduce by mml : mml element\n"
                            "[yydebug]   1: reduce by S' : mml\n"));
}

TEST(SyntaxError, CloseParenthesisThenGiveUp) {
  // C ) D: C is written (its reduction needed the lookahead ')'), then the
  // message with the state-1 list; ')' cannot begin an element, so state 1
  // uncovers 0, ')' is discarded and the parser gives up. D is never read.
  const CompiledText r = traced("C ) D");
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.listing, crlf(kListingC));
  EXPECT_EQ(r.console, crlf(kStart + kBareNote + syntax_error(1, ")", kState1Expected) +
                            kErrorElement + trace_uncovers(1, 0) + trace_discard(")")));
  const CompiledText quiet = plain("C ) D");
  EXPECT_FALSE(quiet.accepted);
  EXPECT_EQ(quiet.console, crlf(syntax_error(1, ")", kState1Expected)));
  EXPECT_EQ(quiet.listing, crlf(kListingC));
}

TEST(SyntaxError, NothingAfterTheGiveUpIsRead) {
  // Text after the offending token never reaches the listing, and no later
  // error is reported.
  const CompiledText r = plain("C ) \"never\" D ) )");
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.listing, crlf(kListingC));
  EXPECT_EQ(r.console, crlf(syntax_error(1, ")", kState1Expected)));
}

TEST(SyntaxError, UnderscoreThenNumber) {
  const CompiledText r = traced("_4");
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.listing, "");
  EXPECT_EQ(r.console, crlf(kStart + trace_shift(1, "_") + syntax_error(1, "DIGIT", "TONE K (") +
                            trace_uncovers(36, 1) + kErrorElement + trace_uncovers(1, 0) +
                            trace_discard("DIGIT")));
  EXPECT_EQ(plain("_4").console,
            "syntax error line 1 near \"DIGIT\"\r\n\t: expecting TONE K (\r\n");
}

TEST(SyntaxError, LoneV) {
  const CompiledText r = traced("V");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, "");
  EXPECT_EQ(r.console, crlf(kStart + trace_shift(1, "V") + syntax_error(1, "EOF", "DIGIT") +
                            trace_uncovers(44, 1) + kErrorElement + kAccept));
  const CompiledText quiet = plain("C V");
  EXPECT_TRUE(quiet.accepted);
  EXPECT_EQ(quiet.listing, crlf(kListingC));
  EXPECT_EQ(quiet.console, crlf(syntax_error(1, "EOF", "DIGIT")));
}

TEST(SyntaxError, SecondErrorCloseByIsSilent) {
  // V C V D: D is the second token read after C, so yyerrflag is still 1.
  const CompiledText r = traced("V C V D");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, crlf("  60  24  21  64 C 4\n  62  24  21  64 D 4\n"));
  const std::string recover_v =
      trace_shift(1, "V") + trace_uncovers(44, 1) + kErrorElement + kBareNote;
  EXPECT_EQ(r.console,
            crlf(kStart + trace_shift(1, "V") + syntax_error(1, "TONE", "DIGIT") +
                 trace_uncovers(44, 1) + kErrorElement + kBareNote + recover_v + kAccept));
  EXPECT_EQ(plain("V C V D").console, crlf(syntax_error(1, "TONE", "DIGIT")));
}

TEST(SyntaxError, ThirdTokenAfterIsReportedAgain) {
  // V C D V E: E is the third token read after C; both errors are reported.
  const CompiledText r = plain("V C D V E");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, crlf("  60  24  21  64 C 4\n  62  24  21  64 D 4\n  64  24  21  64 E 4\n"));
  EXPECT_EQ(r.console, crlf(syntax_error(1, "TONE", "DIGIT") + syntax_error(1, "TONE", "DIGIT")));
  // The same on separate lines: each message names its own line.
  const CompiledText lines = plain("V\nC\nD\nV\nE");
  EXPECT_EQ(lines.console,
            crlf(syntax_error(2, "TONE", "DIGIT") + syntax_error(5, "TONE", "DIGIT")));
  const CompiledText silent = plain("V\nC\nV\nD");
  EXPECT_EQ(silent.console, crlf(syntax_error(2, "TONE", "DIGIT")));
}

TEST(SyntaxError, TwoQuotedTextsInARow) {
  const CompiledText r = traced("\"a\"\"b\"C4");
  EXPECT_FALSE(r.accepted);
  EXPECT_EQ(r.listing, "a");
  EXPECT_EQ(r.console, crlf(kStart + syntax_error(1, "\"", kState1Expected) + kErrorElement +
                            trace_uncovers(1, 0) + trace_discard("\"")));
  EXPECT_EQ(plain("\"a\" \"b\" C4").console,
            "syntax error line 1 near \"\"\"\r\n"
            "\t: expecting EOF : | _ M S V L Q T @ Y Z ! { O > < TONE K (\r\n");
}

TEST(SyntaxError, ExpectedListsOfOtherStates) {
  struct Case {
    const char* source;
    int line;
    const char* near;
    const char* expecting;
    bool accepted;
  };
  const Case cases[] = {
      {":", 1, "EOF", "DIGIT # + -", true},  // state 30
      {": )", 1, ")", "DIGIT # + -", false},
      {":5", 1, "EOF", ": /", true},              // state 80
      {":5/", 1, "EOF", "DIGIT", true},           // state 123
      {":5/4", 1, "EOF", ":", true},              // state 151
      {":#", 1, "EOF", "DIGIT", true},            // state 83
      {":-3", 1, "EOF", ":", true},               // state 129
      {"@", 1, "EOF", "DIGIT V W", true},         // state 52
      {"@W", 1, "EOF", "DIGIT", true},            // state 101
      {"Y1", 1, "EOF", ",", true},                // state 103
      {"Z1,", 1, "EOF", "DIGIT", true},           // state 135
      {"K", 1, "EOF", "DIGIT", true},             // state 62
      {"O", 1, "EOF", "DIGIT", true},             // state 65
      {"S", 1, "EOF", "DIGIT", true},             // state 42
      {"L", 1, "EOF", "DIGIT", true},             // state 46
      {"Q", 1, "EOF", "DIGIT", true},             // state 48
      {"T", 1, "EOF", "DIGIT", true},             // state 50
      {"_", 1, "EOF", "TONE K (", true},          // state 36, through pair 21
      {"{)", 1, ")", "} O > < TONE K (", false},  // state 107, through pair 18
      {"{C}", 1, "EOF", "DIGIT", true},           // state 137
      {"(C", 1, "EOF", ")", true},                // state 161
      {"C[)", 1, ")", "] | { TONE K (", false},   // state 165, through 145 and 21
      {"C[C", 1, "EOF", "] | { TONE K (", true},
      {"C4\n\n)", 3, ")", kState1Expected.data(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CompiledText r = plain(c.source);
    EXPECT_EQ(r.console, crlf(syntax_error(c.line, c.near, c.expecting)));
    EXPECT_EQ(r.accepted, c.accepted);
  }
}

TEST(SyntaxError, RecoveryDropsStatesDownToStateOne) {
  // "(C" ends inside a group: state 161 and every state below it down to
  // state 1 are dropped, one uncovers line each, then EOF is accepted.
  const CompiledText r = traced("(C");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, "");
  EXPECT_EQ(
      r.console,
      crlf(kStart + trace_shift(1, "(") + trace_reduce(64, ".1 :") + trace_reduce(111, "tones :") +
           trace_shift(141, "TONE") + trace_reduce(25, "tone : TONE") +
           trace_reduce(139, "tones : tones tone") + trace_reduce(141, ".2 :") +
           syntax_error(1, "EOF", ")") + trace_uncovers(161, 141) + trace_uncovers(141, 111) +
           trace_uncovers(111, 64) + trace_uncovers(64, 1) + kErrorElement + kAccept));
}

TEST(SyntaxError, ParsingGoesOnAfterARecoveredError) {
  // The offending token can begin an element: it is parsed normally.
  const CompiledText r = plain("T C4 ) ");
  EXPECT_EQ(r.listing, crlf(kListingC4));
  // ')' is the second token read after C: silent, and the parse gives up.
  EXPECT_EQ(r.console, crlf(syntax_error(1, "TONE", "DIGIT")));
  EXPECT_FALSE(r.accepted);
  const CompiledText later = plain("T C4 D E )");
  EXPECT_EQ(later.console,
            crlf(syntax_error(1, "TONE", "DIGIT") + syntax_error(1, ")", kState1Expected)));
  EXPECT_FALSE(later.accepted);
}

TEST(SyntaxError, LineCounterDoesNotWrapAt16Bits) {
  for (long line : {32767L, 32768L, 40000L, 65536L, 65537L, 100000L}) {
    SCOPED_TRACE(line);
    const std::string source = std::string(static_cast<std::size_t>(line - 1), '\n') + ")";
    const CompiledText r = plain(source);
    EXPECT_EQ(r.console, crlf(syntax_error(line, ")", kState1Expected)));
    EXPECT_FALSE(r.accepted);
  }
  // Also through quoted text.
  const std::string quoted = "\"" + std::string(39998, '\n') + "\"\n)";
  EXPECT_EQ(plain(quoted).console, crlf(syntax_error(40000, ")", kState1Expected)));
}

}  // namespace
}  // namespace nuvor::testing
