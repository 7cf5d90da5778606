// Lengths in ticks: numbers, dots, ties, the default length, the 10-bit
// wrap, zero divisors, rhythm lists and the limits of the pending buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/both_engines.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;
using nuvor::testing::compile_both;

constexpr const char* kIllegalLength = "Illegal Length line 1.\n";

// A single note C whose whole listing is one note line.
struct LengthCase {
  std::string source;
  int whole_ticks;
  int step;
  int gate;
  std::string console_text = "";
};

void expect_lengths(const std::vector<LengthCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.whole_ticks));
    expect_case({c.source, {note_line(60, c.step, c.gate)}, c.console_text},
                at_whole_ticks(c.whole_ticks));
  }
}

TEST(LengthTicks, NumbersAndDots) {
  // The gate is 7 eighths of the length, truncated.
  expect_lengths({
      {"C", 192, 24, 21},
      {"C4", 192, 48, 42},
      {"C4.", 192, 72, 63},
      {"C4..", 192, 84, 73},
      {"C4...", 192, 90, 78},
      {"C1", 192, 192, 168},
      {"C.", 192, 36, 31},
      {"C..", 192, 42, 36},
      // Product first, then one division: 576 / 14, not (192 / 7) * 3 / 2.
      {"C7.", 192, 41, 35},
      {"C1...", 192, 360, 315},
      {"C32...", 192, 11, 9},
      {"C3", 192, 64, 56},
      // A number above the whole note gives no ticks at all.
      {"C255", 192, 0, 0},
      {"C0", 192, 192, 168, kIllegalLength},
      {"C0.", 192, 288, 252, kIllegalLength},
  });
}

TEST(LengthTicks, TieAndGateSetting) {
  expect_lengths({
      {"C8^", 192, 24, 27},
      {"C4.^", 192, 72, 81},
      {"C^", 192, 24, 27},
      {"Q3 C8", 192, 24, 9},
      {"Q0 C8", 192, 24, 0},
      {"Q3 C8^", 192, 24, 27},
  });
}

TEST(LengthTicks, DefaultLengthGoesThroughANumber) {
  expect_lengths({
      {"L4 C", 192, 48, 42},
      {"L4 C.", 192, 72, 63},
      // L15: default 12 ticks; a bare note has the number 192 / 12 = 16.
      {"L15 C", 192, 12, 10},
      {"L15 C.", 192, 18, 15},
      {"L15 C15.", 192, 19, 16},
      {"L15 C15", 192, 12, 10},
      {"L5 C", 192, 38, 33},
      // The default stays 24 ticks whatever the whole note is.
      {"C", 96, 24, 21},
      {"C", 384, 24, 21},
  });
}

TEST(LengthTicks, LengthsKeepTheirLowTenBits) {
  expect_lengths({
      {"C1", 1536, 512, 448},
      {"C2", 1536, 768, 672},
      {"C1", 1024, 0, 0},
      {"C4", 10, 2, 1},
  });
  // The bar counts the wrapped length too.
  expect_case({"C1 |", {note_line(60, 512, 448), bar_line(2, 512)}}, at_whole_ticks(1536));
}

TEST(LengthTicks, ZeroLengthWarningNamesItsLine) {
  expect_case(
      {"C\nC0", {note_line(60, 24, 21), note_line(60, 192, 168)}, "Illegal Length line 2.\n"});
  expect_case({"C0 C0",
               {note_line(60, 192, 168), note_line(60, 192, 168)},
               "Illegal Length line 1.\nIllegal Length line 1.\n"});
}

// A zero divisor on the way to ticks is reported as an illegal length and
// gives 0 ticks; a missing number with a default of 0 ticks becomes the
// number 0 silently, so the bare note is reported once, by the tick rule.
TEST(LengthZeroDivisors, ReportedOnceAndGiveNoTicks) {
  expect_lengths({
      // "L" with 0 is reported and taken as 1: the default becomes a whole note.
      {"L0 C", 192, 192, 168, kIllegalLength},
      {"L0 C.", 192, 288, 252, kIllegalLength},
      // L255 makes the default 0 ticks.
      {"L255 C", 192, 0, 0, kIllegalLength},
      {"L255 C.", 192, 0, 0, kIllegalLength},
      {"L255 C...", 192, 0, 0, kIllegalLength},
      {"L255 C4", 192, 48, 42},
      // A whole note shorter than the default: the missing number is 0.
      {"C", 10, 0, 0, kIllegalLength},
      {"C.", 10, 0, 0, kIllegalLength},
      // The multiplied divisor is 0 in 16 bits: 8192 * 8, 16384 * 4, 32768 * 2.
      {"C8192...", 192, 0, 0, kIllegalLength},
      {"C16384..", 192, 0, 0, kIllegalLength},
      {"C32768.", 192, 0, 0, kIllegalLength},
      // Divisors that wrap to -32768 are not zero: the ticks truncate to 0.
      {"C8192..", 192, 0, 0},
      {"C16384.", 192, 0, 0},
      {"C32768", 192, 0, 0},
  });
}

TEST(LengthRhythmLists, PlayTheToneOnceForEachInnerNote) {
  const std::vector<ListingCase> cases = {
      {"C[D4 E8 F2]", {note_line(60, 48, 42), note_line(60, 24, 21), note_line(60, 96, 84)}},
      {"C[D4. E^]", {note_line(60, 72, 63), note_line(60, 24, 27)}},
      // An empty list plays nothing and counts nothing.
      {"C[]", {}},
      {"C[] |", {bar_line(2, 0)}},
      // A bar mark writes the bar line a bar line element would write there.
      {"C4 C[|] C4 |",
       {note_line(60, 48, 42), bar_line(2, 48), note_line(60, 48, 42), bar_line(3, 48)}},
      {"C4 C[C4 | C4] |",
       {note_line(60, 48, 42), note_line(60, 48, 42), bar_line(2, 96), note_line(60, 48, 42),
        bar_line(3, 48)}},
      {"C[C4 | C4 | C4] |",
       {note_line(60, 48, 42), bar_line(2, 48), note_line(60, 48, 42), bar_line(3, 48),
        note_line(60, 48, 42), bar_line(4, 48)}},
      // Inner rests make rests; a rest before the list makes every entry a rest.
      {"C[D4 R8 E4]", {note_line(60, 48, 42), pause_line(24), note_line(60, 48, 42)}},
      {"R[C4 C4] |", {pause_line(48), pause_line(48), bar_line(2, 96)}},
      {"R[C4 R4]", {pause_line(48), pause_line(48)}},
      {"(CEG)[C8 R8]",
       {note_line(60, 0, 21), note_line(64, 0, 21), note_line(67, 24, 21), pause_line(24)}},
      // The rhythm's inner pitches do not sound, but their accidentals count.
      {":0: C[C#4] C", {sharps_line(0), sharp_note_line(60, 48, 42), sharp_note_line(61, 24, 21)}},
      // A bar mark reloads the key's accidentals, like a bar line.
      {":0: C#4 C[|] C",
       {sharps_line(0), sharp_note_line(61, 48, 42), bar_line(2, 48), sharp_note_line(60, 24, 21)}},
      // A pending tone from before the list is not disturbed by the inner tones.
      {"_E C[D4 F8]",
       {note_line(64, 0, 42), note_line(60, 48, 42), note_line(64, 0, 21), note_line(60, 24, 21)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(LengthRhythmLists, ChordsAndListsInsideLists) {
  const std::vector<ListingCase> cases = {
      // The inner chord's "(" drops the outer tone; only its last tone is
      // taken off again, so its other tones play the rhythm.
      {"E[(CG)4]", {note_line(60, 48, 42)}},
      {"E[(CG)4 D8]", {note_line(60, 48, 42), note_line(60, 24, 21)}},
      // A chord's value is that of its "(", which carries the last letter
      // scanned: after a rest letter the chord counts as a rest.
      {"R[(CE)4]", {pause_line(48)}},
      {"C[(DE)4]", {note_line(62, 48, 42)}},
      // The inner "[" forgets the outer entries before it, but their ticks
      // stay counted: 48 + 24 + 96.
      {"C[D4 E[F8] G2] |", {note_line(60, 24, 21), note_line(60, 96, 84), bar_line(2, 168)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(LengthRhythmLists, RejectedKeyNumberInsideList) {
  const std::vector<ListingCase> cases = {
      // The list takes off a tone it never added: the outer tone is lost.
      {"C[K12 4]", {}, "Illegal KEY # line 1.\n"},
      {"(CE)[K12 4]", {note_line(60, 48, 42)}, "Illegal KEY # line 1.\n"},
      // With no tone left only rests and bar lines are written.
      {"C[K12 4 | R4]", {bar_line(2, 48), pause_line(48)}, "Illegal KEY # line 1.\n"},
      // The count of tones never goes below none.
      {"C[K12 4 K12 4 R4] |",
       {pause_line(48), bar_line(2, 144)},
       "Illegal KEY # line 1.\nIllegal KEY # line 1.\n"},
      {"(CEG)[K12 4 K12 4 C8]",
       {note_line(60, 48, 42), note_line(60, 48, 42), note_line(60, 24, 21)},
       "Illegal KEY # line 1.\nIllegal KEY # line 1.\n"},
      {"C[K12 4 K12 4] D4",
       {note_line(62, 48, 42)},
       "Illegal KEY # line 1.\nIllegal KEY # line 1.\n"},
  };
  for (const auto& c : cases) expect_case(c);
}

// A sequence or tuplet inside a list writes its lines at once and empties
// both buffers; the notes after it in the list find no tone to play.
TEST(LengthRhythmLists, SequenceAndTupletInsideList) {
  const std::vector<ListingCase> cases = {
      {"C[D*8] E |",
       {note_line(60, 24, 22), note_line(62, 24, 22), note_line(64, 24, 21), bar_line(2, 48)}},
      {"C[D*8 E4] |", {note_line(60, 24, 22), note_line(62, 24, 22), bar_line(2, 72)}},
      {"C[{DE}4] |",
       {note_line(60, 16, 14), note_line(62, 16, 14), note_line(64, 16, 14), bar_line(2, 48)}},
      {"C[{DE}4 F4] |",
       {note_line(60, 16, 14), note_line(62, 16, 14), note_line(64, 16, 14), bar_line(2, 96)}},
      // A tuplet of span -192 (number 65535 reads as -1) as the first inner
      // note: its negative value meets an empty length buffer, which is left
      // alone.
      {"C[{}65535] |", {note_line(60, -192, -168), bar_line(2, -192)}},
  };
  for (const auto& c : cases) expect_case(c);
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(LengthBufferLimits, ListBeyond1024LengthsDropsTheRest) {
  // 1025 inner notes: the last append is dropped and reported once, while
  // its ticks still count in the bar (1025 * 24).
  std::vector<std::string> lines(1024, note_line(60, 24, 21));
  lines.push_back(bar_line(2, 1025 * 24));
  expect_case({"C[" + repeated("D", 1025) + "] |", lines, "Too Many Notes line 1.\n"});

  std::vector<std::string> more(1024, note_line(60, 24, 21));
  expect_case({"C[" + repeated("D", 1030) + "]", more, "Too Many Notes line 1.\n"});

  // Exactly 1024 fit without a message.
  expect_case({"C[" + repeated("D", 1024) + "]", more});
}

TEST(LengthBufferLimits, ChordBeyond1024TonesDropsTheRest) {
  std::vector<std::string> chord(1023, note_line(60, 0, 42));
  chord.push_back(note_line(60, 48, 42));
  const std::string big = "(" + repeated("C", 1025) + ")4";
  expect_case({big, chord, "Too Many Notes line 1.\n"});

  // Each emptying of the buffer allows the message again.
  std::vector<std::string> twice = chord;
  twice.insert(twice.end(), chord.begin(), chord.end());
  expect_case({big + "\n" + big, twice, "Too Many Notes line 1.\nToo Many Notes line 2.\n"});

  // Pending tones count too: the 1025th "_" tone and the note's own tone are
  // both dropped, with one message.
  std::vector<std::string> pending(1023, note_line(60, 0, 21));
  pending.push_back(note_line(60, 24, 21));
  expect_case({repeated("_C", 1025) + " D", pending, "Too Many Notes line 1.\n"});
}

}  // namespace
