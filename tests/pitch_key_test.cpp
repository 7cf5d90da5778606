// Pitch numbers of letters, accidentals, key signatures, notes given by
// number, octave commands and parenthesised groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile.hpp"
#include "support/listing_lines.hpp"

namespace {

using namespace nuvor::testing;

// An eighth note (the default length) sounds 21 of its 24 ticks.
std::string eighth(int note) {
  return note_line(note, 24, 21);
}
std::string sharp_eighth(int note) {
  return sharp_note_line(note, 24, 21);
}

TEST(PitchAccidentals, WithoutKeyEachMarkAppliesToItsOwnNote) {
  const std::vector<ListingCase> cases = {
      {"C D E F G A B",
       {eighth(60), eighth(62), eighth(64), eighth(65), eighth(67), eighth(69), eighth(71)}},
      {"C# C", {eighth(61), eighth(60)}},
      {"C+ C- C= C", {eighth(61), eighth(59), eighth(60), eighth(60)}},
      {"B# E# F- C-", {eighth(72), eighth(65), eighth(64), eighth(59)}},
      // Lower case reads like upper case.
      {"c# d- e", {eighth(61), eighth(61), eighth(64)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(PitchAccidentals, AfterKeyMarksCarryThroughTheBar) {
  const std::vector<ListingCase> cases = {
      // A key of no sharps still makes accidentals carry to the bar line.
      {":0: C# C | C",
       {sharps_line(0), sharp_eighth(61), sharp_eighth(61), bar_line(2, 48), sharp_eighth(60)}},
      // F sharp: the natural mark holds for its own note only; a flat
      // replaces the key's sharp for the rest of the bar.
      {":1: F F= F F- F | F",
       {sharps_line(1), sharp_eighth(66), sharp_eighth(65), sharp_eighth(66), sharp_eighth(64),
        sharp_eighth(64), bar_line(2, 120), sharp_eighth(66)}},
      {":#1: C# R C", {sharps_line(1), sharp_eighth(61), pause_line(24), sharp_eighth(61)}},
      {":0: C# C= C", {sharps_line(0), sharp_eighth(61), sharp_eighth(60), sharp_eighth(61)}},
      {":+2: C D E F G A B",
       {sharps_line(2), sharp_eighth(61), sharp_eighth(62), sharp_eighth(64), sharp_eighth(66),
        sharp_eighth(67), sharp_eighth(69), sharp_eighth(71)}},
      {":7: C E B", {sharps_line(7), sharp_eighth(61), sharp_eighth(65), sharp_eighth(72)}},
      {":-2: B E", {flats_line(2), eighth(70), eighth(63)}},
      {":-7: C D E F G A B",
       {flats_line(7), eighth(59), eighth(61), eighth(63), eighth(64), eighth(66), eighth(68),
        eighth(70)}},
      // A new key signature replaces the old one entirely.
      {":2: :-1: C F B", {sharps_line(2), flats_line(1), eighth(60), eighth(65), eighth(70)}},
      // The accidental of a bar is forgotten at the bar line, and the key
      // signature itself resets the accidentals of the bar.
      {":1: C# | C", {sharps_line(1), sharp_eighth(61), bar_line(2, 24), sharp_eighth(60)}},
      {":1: C# :1: C", {sharps_line(1), sharp_eighth(61), sharps_line(1), sharp_eighth(60)}},
      // Rests take no accidental and leave the bar's accidentals alone.
      {":0: R# R- C", {sharps_line(0), pause_line(24), pause_line(24), sharp_eighth(60)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(PitchAccidentals, RestWithMarkIsARest) {
  expect_case({"R#", {pause_line(24)}});
  expect_case({"R#4 P-4", {pause_line(48), pause_line(48)}});
}

TEST(PitchKeyNumbers, RangeIsThirteenTo127) {
  const std::vector<ListingCase> cases = {
      {"K13", {named_note_line(13, 24, 21, 64, "Db", 0)}},
      {"K127", {named_note_line(127, 24, 21, 64, "G", 9)}},
      {"K60 4", {note_line(60, 48, 42)}},
      // The number is the pitch: octave and key play no part.
      {"O7 :1: K65", {sharps_line(1), sharp_eighth(65)}},
      {"K12", {}, "Illegal KEY # line 1.\n"},
      {"K128", {}, "Illegal KEY # line 1.\n"},
      {"K0", {}, "Illegal KEY # line 1.\n"},
      {"C\n\nK128 D", {eighth(60), eighth(62)}, "Illegal KEY # line 3.\n"},
      // The rejected number leaves the chord one tone short...
      {"(C K12 E)4", {note_line(60, 0, 42), note_line(64, 48, 42)}, "Illegal KEY # line 1.\n"},
      // ... and a note with no tone left writes nothing, while its length
      // still counts in the bar.
      {"K12 4 |", {bar_line(2, 48)}, "Illegal KEY # line 1.\n"},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(PitchOctave, OCommandLimits) {
  const std::vector<ListingCase> cases = {
      {"O2 C", {eighth(36)}},
      {"O10 C", {eighth(132)}},
      {"O1 C", {eighth(60)}, "Octarb Too Low. line 1.\n"},
      {"O0 C", {eighth(60)}, "Octarb Too Low. line 1.\n"},
      {"O11 C", {eighth(60)}, "Octarb Too High. line 1.\n"},
      {"O5 O11 C", {eighth(72)}, "Octarb Too High. line 1.\n"},
      {"O5 O1 C", {eighth(72)}, "Octarb Too Low. line 1.\n"},
      // 65535 reads as -1: below the range, not above it.
      {"O65535 C", {eighth(60)}, "Octarb Too Low. line 1.\n"},
      {"C\nO11\nO1 D",
       {eighth(60), eighth(62)},
       "Octarb Too High. line 2.\nOctarb Too Low. line 3.\n"},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(PitchOctave, StepsUpAndDown) {
  const std::vector<ListingCase> cases = {
      {"> C", {eighth(72)}},
      {"< C", {eighth(48)}},
      {"> > < C", {eighth(72)}},
      // "<" reaches octave 1, one below what "O" accepts, and stops there.
      {"O2 < C < C", {eighth(24), eighth(24)}},
      {"O10 > C", {eighth(132)}},
      // A change of octave affects only the tones after it.
      {"C > C", {eighth(60), eighth(72)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(PitchGroups, OctaveRestoredAtGroupEnd) {
  const std::vector<ListingCase> cases = {
      {"(C>E)4 C", {note_line(60, 0, 42), note_line(76, 48, 42), eighth(60)}},
      {"(O6 C) C", {eighth(84), eighth(60)}},
      {"(C<E)4 C", {note_line(60, 0, 42), note_line(52, 48, 42), eighth(60)}},
      // Only one octave is saved: the inner group saves octave 4 over the
      // outer group's 5, and drops the tone collected so far, so the outer
      // group's close restores 4.
      {">(C<(D)E)4 C", {note_line(62, 0, 42), note_line(64, 48, 42), eighth(60)}},
      // The inner group's close restores the octave but keeps its tones.
      {"((C>E)G)4 C",
       {note_line(60, 0, 42), note_line(76, 0, 42), note_line(67, 48, 42), eighth(60)}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(PitchKeyLines, KeySignatureLines) {
  const std::vector<ListingCase> cases = {
      {":0:", {sharps_line(0)}},  {":3:", {sharps_line(3)}}, {":#4:", {sharps_line(4)}},
      {":+5:", {sharps_line(5)}}, {":-0:", {flats_line(0)}}, {":-6:", {flats_line(6)}},
  };
  for (const auto& c : cases) expect_case(c);
}

}  // namespace
