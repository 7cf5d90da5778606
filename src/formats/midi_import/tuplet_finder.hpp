// Finds where a run of single notes is a tuplet the notation writes as
// `{CDE}4`: n tones in the span of one (dotted) value, each a step of
// span / n with the last taking the remainder. Only a tuplet that compiles
// to exactly the onsets it stands for is chosen (and, when exact, to
// exactly their gates: the uneven steps of {CDEFG}4 are 9, 9, 9, 9, 12 at
// 192 a whole note, its gates all 8), and only where the plain form would
// need values a reader does not expect: eighths in a half note stay eighths.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "formats/midi_import/chord.hpp"
#include "formats/midi_import/length_table.hpp"

namespace nuvor::import {

struct Tuplet {
  static constexpr int kMostTones = 12;
  int chords = 0;  // of the run, from its first: 0 when there is no tuplet
  int tones = 0;   // n, rests included
  int number = 4;  // the span's length number
  int dots = 0;
  int gate_eighths = 7;
  bool tie = false;
  std::int64_t span = 0;
  // For each tone, the chord of the run it plays, or -1 for a rest.
  std::array<std::int8_t, kMostTones> chord_of{};
};

struct TupletRules {
  int gate_in_force = 7;
  // The gates and velocities are the notes' own: they must come out
  // exactly. Otherwise (played notes) the tuplet plays at its first note's
  // velocity: a source sets none inside the braces.
  bool exact = true;
  // The tuplet must end by then (the next bar line or setting).
  std::int64_t limit = 0;
};

class TupletFinder {
 public:
  // The tuplets worth writing at `whole` ticks a whole note, shortest
  // span first (two triplets of a beat each, not a sextuplet of a half).
  TupletFinder(int whole, const LengthTable& lengths);

  // `run`: the chords waiting, the first at the cursor; `after`: the onset
  // of the chord that follows them (or the end).
  Tuplet find(std::span<const Chord> run, std::int64_t after, const TupletRules& rules) const;

  struct Shape {
    int numerator = 0;  // W: the whole note, times 3/2 or 7/4 with dots
    int number = 1;     // D
    int dots = 0;
    int tones = 1;  // n
    int span = 0;   // W / D
    int step = 0;   // span / n
    int gate(int eighths) const { return numerator * eighths / (number * tones * 8); }
    int tie_gate() const { return span - numerator / (number * tones) * (tones - 1) + 1; }
  };

 private:
  static constexpr std::size_t kMostShapes = 7 * 3 * Tuplet::kMostTones;
  std::array<Shape, kMostShapes> shapes_{};
  std::size_t shape_count_ = 0;
  int longest_span_ = 0;
};

}  // namespace nuvor::import
