// The straight paths of plain notes and tones against the reference engine.
// A traced compile runs on the reference engine, so a compile with the
// trace must give the same listing, and the same messages once its
// trace lines are left out, as one without it; the sources below leave the
// paths at each of their steps.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"

namespace nuvor::testing {
namespace {

using namespace std::literals;

// The console text without the trace's lines.
std::string without_trace(std::string_view console) {
  std::string kept;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find('\n', start);
    end = end == std::string_view::npos ? console.size() : end + 1;
    const std::string_view line = console.substr(start, end - start);
    if (!line.starts_with("[yydebug]")) kept.append(line);
    start = end;
  }
  return kept;
}

void expect_same_as_loop(const std::string& source, CompileSettings settings = {},
                         std::size_t piece = std::string_view::npos) {
  SCOPED_TRACE("source: " + source + " piece " + std::to_string(piece));
  settings.parser_trace = false;
  const CompiledText on_paths = compile_both(source, settings, piece);
  settings.parser_trace = true;
  const CompiledText in_loop = compile_both(source, settings, piece);
  EXPECT_EQ(on_paths.accepted, in_loop.accepted);
  EXPECT_EQ(on_paths.listing, in_loop.listing);
  EXPECT_EQ(on_paths.console, without_trace(in_loop.console));
}

// Each leaves a path at another step, or goes the whole way.
const std::string_view kSources[] = {
    // Plain notes at the top: with and without a length, a dot, at the end.
    "C",
    "C4",
    "C4.",
    "C D E",
    "CDEFGAB",
    "c8d16e32",
    "R4 P8. R",
    "C4.D8 E",
    "O5C>C<C",
    // Leaving the path: two dots, three, a tie, an accidental, a sequence, a
    // rhythm list after the letter, a bar line.
    "C4..D",
    "C4...D",
    "C4^D4",
    "C4.^D",
    "C#4 D+8. E-16 F=",
    "C*4 D",
    "C[8 8.] D",
    "C4|D4|",
    // What lies between tokens: two blanks, a tab, line ends, quoted text,
    // a Ctrl-Z, a NUL.
    "C  D",
    "C\tD",
    "C4\r\nD4\r\n",
    "C\nD",
    "C4 \"text\" D4",
    "C\"a\"D",
    "C4\x1A D",
    "C4\0D4"sv,
    // Lengths the actions report or wrap.
    "C0 D",
    "C99999 D",
    "C65536",
    "L0 C D4",
    "L3 C D",
    "C129 D128",
    // Chords and tuplets: tones one after another, with marks, octaves and
    // blanks between them.
    "(CEG)4",
    "(C E G)8.",
    "(C#EG)",
    "(CE>G<C)2",
    "(C\r\nE)",
    "{CDE}4",
    "{C D E}8.",
    "{CD#E}4^",
    "{C>D<E}",
    "(CE",
    "{CD",
    // Rhythm lists: first and later entries, dots, ties, bars, rests, nested.
    "[C8 D8. E16]",
    "C[8 D8]",
    "[C8 | D8]",
    "[C C# D^]",
    "[R8 C8 R]",
    "[C8 [D8 E8] F8]",
    "C*[C8 D8] E",
    "C*4 D*[E8 F8]",
    "[C8 D8]\r\nE",
    "C[C8 D8]\"q\"E",
    "[C8 D8]]",
    "[{CDE}4 D8] E",
    // Tuplets' ends: with and without a number, a dot or a tie after it,
    // inside a rhythm list, with the line ending after the brace.
    "{CDE}4 F",
    "{CDE} F",
    "{CDE}4. F",
    "{CDE}8^ F",
    "{CDE}0 F",
    "{CDE}\r\n4 F",
    "{CDE}4\"q\"F",
    // Syntax errors next to notes, and the letters read again after one.
    "C4 ] D",
    "C4 ) D4 E",
    "] C D",
    "C ] D E",
    "C4 :# D",
    "((C",
    "C[8 ]] D",
    "CX D",
    "C4 & D8.",
    // Settings between notes.
    "V100 C4 Q4 D8 T90 E L16 F",
    ":#2: F C G",
    "K3 C (K4 E)",
};

TEST(NotePath, SameAsTheLoop) {
  for (const std::string_view source : kSources) expect_same_as_loop(std::string(source));
}

TEST(NotePath, SameAsTheLoopWithTheEchoAndAnotherResolution) {
  CompileSettings settings;
  settings.debug_echo = true;
  settings.whole_ticks = 96;
  for (const std::string_view source : kSources) expect_same_as_loop(std::string(source), settings);
}

TEST(NotePath, SameAsTheLoopReadInSmallPieces) {
  // The input's buffer ends inside a note, between its letter, number and dot.
  for (std::size_t piece = 1; piece <= 3; ++piece) {
    for (const std::string_view source : kSources)
      expect_same_as_loop(std::string(source), {}, piece);
  }
}

// Notes and tones nested close to the depth at which the parser gives up:
// the paths need room on the stacks for a few entries, and where that room
// is missing the loop must reach the same message at the same token.
TEST(NotePath, SameAsTheLoopNearAFullStack) {
  for (int levels = 1; levels <= 40; ++levels) {
    std::string chords;
    std::string lists = "C";
    std::string tuplets;
    for (int i = 0; i < levels; ++i) {
      chords += i % 2 == 0 ? "(C>" : "(<C";
      lists += "[C";
      tuplets += "{C";
    }
    chords += "E4.";
    lists += "8.";
    tuplets += "D";
    for (int i = 0; i < levels; ++i) {
      chords += ")";
      lists += "]";
      tuplets += "}4";
    }
    expect_same_as_loop(chords + " D4");
    expect_same_as_loop(lists + " D4");
    expect_same_as_loop(tuplets + " D4");
  }
}

// The same with openings nested after prefixes that leave the innermost
// chord or list at each depth modulo the entries one level takes, so that
// every path starts at every depth close to the limit, with each kind of
// token that starts one.
TEST(NotePath, SameAsTheLoopAtEveryDepthNearAFullStack) {
  const char* const prefixes[] = {"", "{", "C*[", "C[", "{(C", "C*[C["};
  const char* const openings[] = {"(", "(C>", "C["};
  const char* const middles[] = {"C", "C4.", ">", "<", ")", "(E)", "]", "|C"};
  for (const char* prefix : prefixes) {
    for (const char* opening : openings) {
      for (int levels = 20; levels <= 40; ++levels) {
        for (const char* middle : middles) {
          std::string source = prefix;
          for (int i = 0; i < levels; ++i) source += opening;
          source += middle;
          expect_same_as_loop(source + " D4");
        }
      }
    }
  }
}

}  // namespace
}  // namespace nuvor::testing
