// Tuplets: a group of tones spread evenly over one span.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;

// Notes of the letters C D E F G in octave 4.
constexpr int kC = 60, kD = 62, kE = 64, kF = 65, kG = 67;

struct Worked {
  std::string source;
  std::vector<int> notes;
  std::vector<int> steps;
  std::vector<int> gates;
};

std::vector<std::string> events(const Worked& w) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < w.notes.size(); ++i) {
    lines.push_back(w.notes[i] == 0 ? pause_line(w.steps[i], w.gates[i])
                                    : note_line(w.notes[i], w.steps[i], w.gates[i]));
  }
  return lines;
}

void expect_worked(const std::vector<Worked>& cases) {
  for (const auto& w : cases) expect_case({w.source, events(w)});
}

TEST(TupletWorkedValues, StepsAndGates) {
  const std::vector<int> cde = {kC, kD, kE};
  const std::vector<int> cdefg = {kC, kD, kE, kF, kG};
  expect_worked({
      {"{CDE}4", cde, {16, 16, 16}, {14, 14, 14}},
      // The remainder goes to the last tone; the gates stay equal.
      {"{CDEFG}4", cdefg, {9, 9, 9, 9, 12}, {8, 8, 8, 8, 8}},
      {"{CDEFG}4^", cdefg, {9, 9, 9, 9, 12}, {8, 8, 8, 8, 13}},
      {"{CDE}4^", cde, {16, 16, 16}, {14, 14, 17}},
      {"{CD}3", {kC, kD}, {32, 32}, {28, 28}},
      {"{CDE}4.", cde, {24, 24, 24}, {21, 21, 21}},
      {"{CDE}8.^", cde, {12, 12, 12}, {10, 10, 13}},
      {"{CDE}7.", cde, {13, 13, 15}, {12, 12, 12}},
      {"{CDE}4..", cde, {28, 28, 28}, {24, 24, 24}},
      {"{CDE}4..^", cde, {28, 28, 28}, {24, 24, 29}},
      {"{D}4", {kD}, {48}, {42}},
      {"{D}4^", {kD}, {48}, {49}},
      // More tones than ticks.
      {"{CDEFG}64", cdefg, {0, 0, 0, 0, 3}, {0, 0, 0, 0, 0}},
      {"{CDEFG}64^", cdefg, {0, 0, 0, 0, 3}, {0, 0, 0, 0, 4}},
      // A rest is a pause line that keeps the tuplet's gate.
      {"{CRE}4", {kC, 0, kE}, {16, 16, 16}, {14, 14, 14}},
      {"{CER}4^", {kC, kE, 0}, {16, 16, 16}, {14, 14, 17}},
      // A gate of 9 sounds longer than the step.
      {"Q9 {CDE}4", cde, {16, 16, 16}, {18, 18, 18}},
      {"Q0 {CDE}4", cde, {16, 16, 16}, {0, 0, 0}},
  });
}

TEST(TupletMembers, OctavesPendingTonesAndGroups) {
  const std::vector<ListingCase> cases = {
      // The braces do not restore the octave.
      {"{D>E}4 F4", {note_line(kD, 24, 21), note_line(76, 24, 21), note_line(77, 48, 42)}},
      // A pending tone is the first member.
      {"_C {DE}4", {note_line(kC, 16, 14), note_line(kD, 16, 14), note_line(kE, 16, 14)}},
      {"_C {}4", {note_line(kC, 48, 42)}},
      // A parenthesised group inside empties the tones collected so far.
      {"{D(EG)}4", {note_line(kE, 24, 21), note_line(kG, 24, 21)}},
      {"{K70 K12 C}4", {note_line(70, 24, 21), note_line(kC, 24, 21)}, "Illegal KEY # line 1.\n"},
      // An empty group writes nothing and counts nothing.
      {"{}4", {}},
      {"{}4 |", {bar_line(2, 0)}},
      {"{}0", {}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(TupletBars, SpanIsAddedOnce) {
  const std::vector<ListingCase> cases = {
      {"{CDE}4 |",
       {note_line(kC, 16, 14), note_line(kD, 16, 14), note_line(kE, 16, 14), bar_line(2, 48)}},
      // A span longer than a bar adds to the bar without a bar line of its own.
      {"{CD}1. C4 |",
       {note_line(kC, 144, 126), note_line(kD, 144, 126), note_line(kC, 48, 42), bar_line(2, 336)}},
      // After a tuplet the buffers are empty: the next note is on its own.
      {"{CD}4 E4", {note_line(kC, 24, 21), note_line(kD, 24, 21), note_line(kE, 48, 42)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(TupletQuotedText, BeforeUnlessTied) {
  const std::vector<std::string> cde = {note_line(kC, 16, 14), note_line(kD, 16, 14),
                                        note_line(kE, 16, 14)};
  auto with_text_first = cde;
  with_text_first.insert(with_text_first.begin(), "x");
  const std::vector<ListingCase> cases = {
      {"{CDE}4\"x\"", with_text_first},
      {"{CDE}4^\"x\"", {note_line(kC, 16, 14), note_line(kD, 16, 14), note_line(kE, 16, 17), "x"}},
      {"{CDE}2.\"x\"", {"x", note_line(kC, 48, 42), note_line(kD, 48, 42), note_line(kE, 48, 42)}},
      {"{CDE}2..^\"x\"",
       {note_line(kC, 56, 49), note_line(kD, 56, 49), note_line(kE, 56, 57), "x"}},
      {"{C\"x\"DE}4", with_text_first},
  };
  for (const auto& c : cases) expect_case(c);
}

// A zero divisor in a tuplet is reported once; each division by zero gives
// 0 (remainder 0) and the tuplet still writes its events.
TEST(TupletZeroDivisors, ReportedOnceAndWritten) {
  const std::vector<ListingCase> cases = {
      {"{CDE}0",
       {note_line(kC, 0, 0), note_line(kD, 0, 0), note_line(kE, 0, 0)},
       "Illegal Length line 1.\n"},
      // The tie gate: 0 - 0 * 2 + 1.
      {"{CDE}0^",
       {note_line(kC, 0, 0), note_line(kD, 0, 0), note_line(kE, 0, 1)},
       "Illegal Length line 1.\n"},
      // 8192 * 1 * 8 is 0 in 16 bits: the gate divides by zero, the span is 0.
      {"{C}8192", {note_line(kC, 0, 0)}, "Illegal Length line 1.\n"},
      {"{C}8192^", {note_line(kC, 0, 1)}, "Illegal Length line 1.\n"},
      // -32768 * 2 is 0 in 16 bits.
      {"{CD}32768", {note_line(kC, 0, 0), note_line(kD, 0, 0)}, "Illegal Length line 1.\n"},
      {"{CDE}0 |",
       {note_line(kC, 0, 0), note_line(kD, 0, 0), note_line(kE, 0, 0), bar_line(2, 0)},
       "Illegal Length line 1.\n"},
      {"C4\n{CDE}0",
       {note_line(kC, 48, 42), note_line(kC, 0, 0), note_line(kD, 0, 0), note_line(kE, 0, 0)},
       "Illegal Length line 2.\n"},
  };
  for (const auto& c : cases) expect_case(c);
}

}  // namespace
