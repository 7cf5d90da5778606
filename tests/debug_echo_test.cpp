// The debug echo of pending tones, lengths and settings on the console, its
// absence when off, and its place among the parser trace lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;
using nuvor::CompileSettings;
using nuvor::testing::compile_both;

struct EchoCase {
  std::string source;
  // The console with the echo on.
  std::string with_echo;
  // The console with the echo off: only the warnings.
  std::string without_echo = "";
};

const std::vector<EchoCase>& echo_cases() {
  static const std::vector<EchoCase> cases = {
      {"(CEG)4", "TONES ( 60 64 67) LENGS ( 48)\n"},
      {"R4", "TONES ( -10000) LENGS ( 48)\n"},
      {"{CDE}4", "TONES { 60 62 64} RENPU LENGS ()\n\tTONE { 60 62 64} in 48\nTONES () LENGS ()\n"},
      {"{CDE}4^",
       "TONES { 60 62 64} RENPU LENGS () ^\n\tTONE { 60 62 64} in 48\nTONES () LENGS ()\n"},
      // Dots show only through the span.
      {"{CDE}4.",
       "TONES { 60 62 64} RENPU LENGS ()\n\tTONE { 60 62 64} in 72\nTONES () LENGS ()\n"},
      {"{CDE}8.^",
       "TONES { 60 62 64} RENPU LENGS () ^\n\tTONE { 60 62 64} in 36\nTONES () LENGS ()\n"},
      {"{CDE}4..^",
       "TONES { 60 62 64} RENPU LENGS () ^\n\tTONE { 60 62 64} in 84\nTONES () LENGS ()\n"},
      // A tuplet without tones writes only its first line.
      {"{}4", "TONES {} RENPU LENGS ()\nTONES () LENGS ()\n"},
      {"V10", "@VOLUME 80\n"},
      {"V20", "@VOLUME 127\n"},
      {"@V200", "@@VOLUME 127\n"},
      {"@V5", "@@VOLUME 5\n"},
      {"L8", "@DEFAULT LENGTH 24\n"},
      {"L5", "@DEFAULT LENGTH 38\n"},
      {"L255", "@DEFAULT LENGTH 0\n"},
      // A gate above 9 is echoed as written.
      {"Q12", "@GATE 12\n"},
      {"Q0", "@GATE 0\n"},
      {"O5", "\tOCT = 5\n"},
      // Octave steps at the limits still echo.
      {"O10 >", "\tOCT = 10\n\tOCT UP TO 10\n"},
      {"O2 < <", "\tOCT = 2\n\tOCT DOWN TO 1\n\tOCT DOWN TO 1\n"},
      {"> <", "\tOCT UP TO 5\n\tOCT DOWN TO 4\n"},
      {"K60", "\tKEY 60\nTONES ( 60) LENGS ( 24)\n"},
      // Rejected numbers get their warning and no echo.
      {"K12", "Illegal KEY # line 1.\nTONES () LENGS ( 24)\n", "Illegal KEY # line 1.\n"},
      {"O11", "Octarb Too High. line 1.\n", "Octarb Too High. line 1.\n"},
      {"O1", "Octarb Too Low. line 1.\n", "Octarb Too Low. line 1.\n"},
      {"C0", "Illegal Length line 1.\nTONES ( 60) LENGS ( 192)\n", "Illegal Length line 1.\n"},
      {"L0", "Illegal Length line 1.\n@DEFAULT LENGTH 192\n", "Illegal Length line 1.\n"},
      // The tones as collected, rests and pending tones included.
      {"(C R)4", "TONES ( 60 -10000) LENGS ( 48)\n"},
      {"_C D", "TONES ( 60 62) LENGS ( 24)\n"},
      {"C[]", "TONES ( 60) LENGS ()\n"},
      // Rest entries and bar marks of a rhythm list as stored.
      {"E2 (CEG)[C2 | C8 R8 C4.]",
       "TONES ( 64) LENGS ( 96)\nTONES ( 60 64 67) LENGS ( 96 -32000 24 -9976 72)\n"},
      // After a sequence or tuplet the element still echoes, with both lists empty.
      {"(CE)*8", "TONES ( 60 64) * LENGS ( 24)\nTONES () LENGS ()\n"},
      {"C*[]", "TONES ( 60) * LENGS ()\nTONES () LENGS ()\n"},
      {"C[D*8]", "TONES ( 60 62) * LENGS ( 24)\nTONES () LENGS ()\n"},
      // Inside a list a tuplet shows the lengths collected so far.
      {"C[D4 {E}4]",
       "TONES { 60 64} RENPU LENGS ( 48)\n\tTONE { 60 64} in 48\nTONES () LENGS ()\n"},
      // A zero divisor: the warning follows the second line, which shows the
      // span actually used.
      {"{CDE}0",
       "TONES { 60 62 64} RENPU LENGS ()\n\tTONE { 60 62 64} in 0\nIllegal Length line 1.\n"
       "TONES () LENGS ()\n",
       "Illegal Length line 1.\n"},
      {"{C}8192",
       "TONES { 60} RENPU LENGS ()\n\tTONE { 60} in 0\nIllegal Length line 1.\nTONES () LENGS ()\n",
       "Illegal Length line 1.\n"},
      // Elements without an echo of their own.
      {":1: :3/4: T100 | _C M5 S1 @W2 Y1,2 !", ""},
  };
  return cases;
}

TEST(DebugEcho, WrittenWhenOn) {
  for (const auto& c : echo_cases()) {
    SCOPED_TRACE("source: " + c.source);
    EXPECT_EQ(compile_both(c.source, with_echo()).console, console(c.with_echo));
  }
}

TEST(DebugEcho, OffLeavesOnlyWarningsAndTheSameListing) {
  for (const auto& c : echo_cases()) {
    SCOPED_TRACE("source: " + c.source);
    const auto on = compile_both(c.source, with_echo());
    const auto off = compile_both(c.source);
    EXPECT_EQ(off.console, console(c.without_echo));
    EXPECT_EQ(off.listing, on.listing);
    EXPECT_EQ(off.accepted, on.accepted);
  }
}

TEST(DebugEcho, ListingOfTheWorkedTupletIsUnchanged) {
  // The echo must not disturb what the tuplet writes.
  const auto on = compile_both("{CDE}4 |", with_echo());
  EXPECT_EQ(on.listing, listing({note_line(60, 16, 14), note_line(62, 16, 14),
                                 note_line(64, 16, 14), bar_line(2, 48)}));
}

CompileSettings traced(bool echo) {
  CompileSettings settings;
  settings.parser_trace = true;
  settings.debug_echo = echo;
  return settings;
}

// With the trace on, an action's echo follows the reduce line of its rule.
TEST(DebugEcho, InterleavedWithParserTrace) {
  struct TraceCase {
    std::string source;
    std::vector<std::string> lines;
  };
  const std::vector<TraceCase> cases = {
      {"C4",
       {
           "[yydebug]   0: reduce by mml :",
           "[yydebug]   1: shift TONE",
           "[yydebug]  25: reduce by tone : TONE",
           "[yydebug]  70: shift DIGIT",
           "[yydebug] 113: reduce by digit : DIGIT",
           "[yydebug] 120: reduce by leng : digit",
           "[yydebug] 118: reduce by length : leng",
           "[yydebug] 117: reduce by note : tone length",
           "[yydebug]  74: reduce by element : note",
           "TONES ( 60) LENGS ( 48)",
           "[yydebug]  69: reduce by mml : mml element",
           "[yydebug]   1: reduce by S' : mml",
       }},
      {"V10",
       {
           "[yydebug]   0: reduce by mml :",
           "[yydebug]   1: shift V",
           "[yydebug]  44: shift DIGIT",
           "[yydebug]  94: reduce by element : V DIGIT",
           "@VOLUME 80",
           "[yydebug]  69: reduce by mml : mml element",
           "[yydebug]   1: reduce by S' : mml",
       }},
      {"O5",
       {
           "[yydebug]   0: reduce by mml :",
           "[yydebug]   1: shift O",
           "[yydebug]  65: shift DIGIT",
           "[yydebug] 112: reduce by oct : O DIGIT",
           "\tOCT = 5",
           "[yydebug]  75: reduce by element : oct",
           "[yydebug]  69: reduce by mml : mml element",
           "[yydebug]   1: reduce by S' : mml",
       }},
      {"K60",
       {
           "[yydebug]   0: reduce by mml :",
           "[yydebug]   1: shift K",
           "[yydebug]  62: shift DIGIT",
           "[yydebug] 110: reduce by tone : K DIGIT",
           "\tKEY 60",
           "[yydebug]  70: reduce by digit :",
           "[yydebug] 120: reduce by leng : digit",
           "[yydebug] 118: reduce by length : leng",
           "[yydebug] 117: reduce by note : tone length",
           "[yydebug]  74: reduce by element : note",
           "TONES ( 60) LENGS ( 24)",
           "[yydebug]  69: reduce by mml : mml element",
           "[yydebug]   1: reduce by S' : mml",
       }},
      {"{C}4",
       {
           "[yydebug]   0: reduce by mml :",
           "[yydebug]   1: shift {",
           "[yydebug]  61: reduce by tones :",
           "[yydebug] 107: shift TONE",
           "[yydebug]  25: reduce by tone : TONE",
           "[yydebug] 139: reduce by tones : tones tone",
           "[yydebug] 107: shift }",
           "[yydebug] 137: shift DIGIT",
           "[yydebug] 158: reduce by note : { tones } DIGIT",
           "TONES { 60} RENPU LENGS ()",
           "\tTONE { 60} in 48",
           "[yydebug]  74: reduce by element : note",
           "TONES () LENGS ()",
           "[yydebug]  69: reduce by mml : mml element",
           "[yydebug]   1: reduce by S' : mml",
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("source: " + c.source);
    std::string expected;
    std::string trace_only;
    for (const auto& line : c.lines) {
      expected += line + "\n";
      if (line.rfind("[yydebug]", 0) == 0) trace_only += line + "\n";
    }
    EXPECT_EQ(compile_both(c.source, traced(true)).console, console(expected));
    // Without the echo the trace alone remains.
    EXPECT_EQ(compile_both(c.source, traced(false)).console, console(trace_only));
  }
}

}  // namespace
