// The grammar and the parse driver through the trace lines: which tokens are shifted, which rules
// reduced, in which state, and when a token is read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "support/crlf.hpp"
#include "support/parser_text.hpp"

namespace nuvor::testing {
namespace {

// The tail of a note whose length is a plain number or nothing, from state
// 120 on (digit reduced, next token read).
const std::string kNoteTail =
    trace_reduce(120, "leng : digit") + trace_reduce(118, "length : leng") +
    trace_reduce(117, "note : tone length") + trace_reduce(74, "element : note") + kElementDone;

TEST(Parser, WorkedExampleC4) {
  const CompiledText r = traced("C4");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, crlf(kListingC4));
  EXPECT_EQ(r.console, crlf(kTraceC4));
  // The same trace, assembled from the line formats.
  EXPECT_EQ(kTraceC4, kStart + trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") +
                          trace_shift(70, "DIGIT") + trace_reduce(113, "digit : DIGIT") +
                          kNoteTail + kAccept);
}

TEST(Parser, Traces) {
  struct Case {
    const char* source;
    std::string trace;    // plain line feeds
    std::string listing;  // plain line feeds
  };
  const Case cases[] = {
      // An empty source: rule 1 without reading, then EOF accepted.
      {"", kStart + kAccept, ""},
      // A bare note: the empty digit rule 61 in state 70.
      {"C",
       kStart + trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") +
           trace_reduce(70, "digit :") + kNoteTail + kAccept,
       std::string(kListingC)},
      // T120: state 97 reduces without reading a token.
      {"T120",
       kStart + trace_shift(1, "T") + trace_shift(50, "DIGIT") +
           trace_reduce(97, "element : T DIGIT") + kElementDone + kAccept,
       "TEMPO 120\n"},
      // An empty rhythm list: rule 48, then rule 56.
      {"C[]",
       kStart + trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") + trace_shift(70, "[") +
           trace_reduce(116, ".3 :") + trace_reduce(144, "lengthes :") + trace_shift(165, "]") +
           trace_reduce(177, "length : [ .3 lengthes ]") + trace_reduce(117, "note : tone length") +
           trace_reduce(74, "element : note") + kElementDone + kAccept,
       ""},
      // A one-element rhythm list: rule 49 takes the first element (state
      // 144 shifts instead of reducing rule 48).
      {"C[D]",
       kStart + trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") + trace_shift(70, "[") +
           trace_reduce(116, ".3 :") + trace_shift(144, "TONE") + trace_reduce(25, "tone : TONE") +
           trace_reduce(70, "digit :") + trace_reduce(120, "leng : digit") +
           trace_reduce(118, "length : leng") + trace_reduce(117, "note : tone length") +
           trace_reduce(164, "length_element : note") +
           trace_reduce(168, "lengthes : length_element") + trace_shift(165, "]") +
           trace_reduce(177, "length : [ .3 lengthes ]") + trace_reduce(117, "note : tone length") +
           trace_reduce(74, "element : note") + kElementDone + kAccept,
       "  60  24  21  64 C 4\n"},
      // M followed by F: rule 21 for the M, F is a note; rule 22 never.
      {"M F4",
       kStart + trace_shift(1, "M") + trace_reduce(38, "element : M") + kElementDone +
           trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") + trace_shift(70, "DIGIT") +
           trace_reduce(113, "digit : DIGIT") + kNoteTail + kAccept,
       "  65  48  42  64 F 4\n"},
      {"MB4",
       kStart + trace_shift(1, "M") + trace_reduce(38, "element : M") + kElementDone +
           trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") + trace_shift(70, "DIGIT") +
           trace_reduce(113, "digit : DIGIT") + kNoteTail + kAccept,
       "  71  48  42  64 B 4\n"},
      // A parenthesised group: the markers .1 and .2 around the members.
      {"(CE)4",
       kStart + trace_shift(1, "(") + trace_reduce(64, ".1 :") + trace_reduce(111, "tones :") +
           trace_shift(141, "TONE") + trace_reduce(25, "tone : TONE") +
           trace_reduce(139, "tones : tones tone") + trace_shift(141, "TONE") +
           trace_reduce(25, "tone : TONE") + trace_reduce(139, "tones : tones tone") +
           trace_reduce(141, ".2 :") + trace_shift(161, ")") +
           trace_reduce(176, "tone : ( .1 tones .2 )") + trace_shift(70, "DIGIT") +
           trace_reduce(113, "digit : DIGIT") + kNoteTail + kAccept,
       "  60   0  42  64 C 4\n  64  48  42  64 E 4\n"},
      // A sequence: gate (48 * 7) / 8 + 1 = 43.
      {"C*4",
       kStart + trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") + trace_shift(70, "*") +
           trace_shift(114, "DIGIT") + trace_reduce(113, "digit : DIGIT") +
           trace_reduce(120, "leng : digit") + trace_reduce(118, "length : leng") +
           trace_reduce(143, "note : tone * length") + trace_reduce(74, "element : note") +
           kElementDone + kAccept,
       "  60  48  43  64 C 4\n"},
      // A sharp key signature.
      {":#2:",
       kStart + trace_shift(1, ":") + trace_shift(30, "#") + trace_shift(83, "DIGIT") +
           trace_shift(125, ":") + trace_reduce(153, "element : : # DIGIT :") + kElementDone +
           kAccept,
       "WITH 2 SHARPS\n"},
      // An accidental and a dotted length.
      {"C#4.",
       kStart + trace_shift(1, "TONE") + trace_shift(25, "#") + trace_reduce(76, "tone : TONE #") +
           trace_shift(70, "DIGIT") + trace_reduce(113, "digit : DIGIT") + trace_shift(120, ".") +
           trace_reduce(149, "leng : digit .") + trace_reduce(118, "length : leng") +
           trace_reduce(117, "note : tone length") + trace_reduce(74, "element : note") +
           kElementDone + kAccept,
       "  61  72  63  64 Db4\n"},
      // A tie mark: state 148 reduces without reading.
      {"C4^",
       kStart + trace_shift(1, "TONE") + trace_reduce(25, "tone : TONE") +
           trace_shift(70, "DIGIT") + trace_reduce(113, "digit : DIGIT") +
           trace_reduce(120, "leng : digit") + trace_shift(118, "^") +
           trace_reduce(148, "length : leng ^") + trace_reduce(117, "note : tone length") +
           trace_reduce(74, "element : note") + kElementDone + kAccept,
       "  60  48  54  64 C 4\n"},
      // Octave commands and a bar line.
      {"> | <",
       kStart + trace_shift(1, ">") + trace_reduce(67, "oct : >") +
           trace_reduce(75, "element : oct") + kElementDone + trace_shift(1, "|") +
           trace_reduce(35, "element : |") + kElementDone + trace_shift(1, "<") +
           trace_reduce(68, "oct : <") + trace_reduce(75, "element : oct") + kElementDone + kAccept,
       "BAR   2   0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CompiledText r = traced(c.source);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.console, crlf(c.trace));
    EXPECT_EQ(r.listing, crlf(c.listing));
  }
}

TEST(Parser, EmptySourceIsAccepted) {
  const CompiledText r = plain("");
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.listing, "");
  EXPECT_EQ(r.console, "");
  const CompiledText blank = plain("  \n\t\n");
  EXPECT_TRUE(blank.accepted);
  EXPECT_EQ(blank.listing, "");
  EXPECT_EQ(blank.console, "");
}

TEST(Parser, RulesTwentyTwoAndTwentyThreeNeverApply) {
  for (const char* source : {"M F4", "MF", "M B", "mf mb", "M F4 M B8"}) {
    SCOPED_TRACE(source);
    const CompiledText r = traced(source);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.console.find("element : M F"), std::string::npos);
    EXPECT_EQ(r.console.find("element : M B"), std::string::npos);
    EXPECT_NE(r.console.find("reduce by element : M\r\n"), std::string::npos);
  }
  EXPECT_EQ(plain("M F4 M B8").listing, crlf("  65  48  42  64 F 4\n  71  24  21  64 B 4\n"));
  EXPECT_EQ(plain("M4 C").listing, crlf(kListingC));  // "M DIGIT" writes nothing
}

TEST(Parser, TraceOffWritesNoTraceLine) {
  for (const char* source :
       {"C4", "", "V C", "C ) D", "_4", "V", "V C D V E", "\"a\"\"b\"", "(CE)4 C[] M F4"}) {
    SCOPED_TRACE(source);
    const CompiledText off = plain(source);
    const CompiledText on = traced(source);
    EXPECT_EQ(off.console.find("[yydebug]"), std::string::npos) << off.console;
    // The trace changes nothing else.
    EXPECT_EQ(off.listing, on.listing);
    EXPECT_EQ(off.accepted, on.accepted);
    // Without the trace lines the console is the same.
    std::string stripped;
    std::size_t pos = 0;
    while (pos < on.console.size()) {
      std::size_t end = on.console.find('\n', pos);
      end = end == std::string::npos ? on.console.size() : end + 1;
      const std::string_view line(on.console.data() + pos, end - pos);
      if (line.rfind("[yydebug]", 0) != 0) stripped += line;
      pos = end;
    }
    EXPECT_EQ(off.console, stripped);
  }
}

TEST(Parser, ThirtyTwoNestedGroupsFitTheStacks) {
  const std::string source = std::string(32, '(') + "C" + std::string(32, ')') + "4";
  const CompiledText r = plain(source);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.listing, crlf(kListingC4));
}

TEST(Parser, ManyElementsDoNotGrowTheStacks) {
  // Rule 2 folds every element into mml, so a long source needs no depth.
  std::string source;
  std::string listing;
  for (int i = 0; i < 5000; ++i) {
    source += "C4 ";
    listing += kListingC4;
  }
  const CompiledText r = plain(source);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.listing, crlf(listing));
}

}  // namespace
}  // namespace nuvor::testing
