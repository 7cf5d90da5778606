#include "formats/midi_import/tuplet_finder.hpp"

namespace nuvor::import {

namespace {

constexpr int kSpanNumbers[] = {64, 32, 16, 8, 4, 2, 1};
constexpr int kGateOrder[] = {7, 8, 6, 5, 4, 3, 2, 1, 0};
// The lowest note the notation writes: a lower one is left out, which a
// tuplet cannot do.
constexpr int kLowestWritten = 13;

// The span numerator of a tuplet with `dots`, as the compile reckons it.
int span_numerator(int whole, int dots) {
  return dots == 0 ? whole : dots == 1 ? whole * 3 / 2 : whole * 7 / 4;
}

struct Shape {
  int numerator;  // W
  int number;     // D
  int tones;      // n
  int span() const { return numerator / number; }
  int step() const { return span() / tones; }
  int gate(int eighths) const { return numerator * eighths / (number * tones * 8); }
  int tie_gate() const { return span() - numerator / (number * tones) * (tones - 1) + 1; }
};

// Places the run's chords on the tones of `shape` from the first one's
// onset: false when one lies between two tones or is not a single note.
bool place(std::span<const Chord> run, std::int64_t after, const Shape& shape, Tuplet& tuplet) {
  const std::int64_t start = run.front().onset;
  const std::int64_t end = start + shape.span();
  tuplet.chord_of.fill(-1);
  int chords = 0;
  while (chords < static_cast<int>(run.size()) &&
         run[static_cast<std::size_t>(chords)].onset < end) {
    const Chord& chord = run[static_cast<std::size_t>(chords)];
    const std::int64_t from = chord.onset - start;
    if (chord.count != 1 || chord.pitches[0] < kLowestWritten || from % shape.step() != 0 ||
        from / shape.step() >= shape.tones || chord.velocity != run.front().velocity) {
      return false;
    }
    tuplet.chord_of[static_cast<std::size_t>(from / shape.step())] =
        static_cast<std::int8_t>(chords);
    ++chords;
  }
  const std::int64_t next =
      chords < static_cast<int>(run.size()) ? run[static_cast<std::size_t>(chords)].onset : after;
  if (next < end) return false;
  // Mostly notes, from the first tone to the last: a tuplet of a note or
  // two among rests reads worse than the plain values.
  if (chords < 2 || (shape.tones - chords) * 3 > shape.tones ||
      tuplet.chord_of[static_cast<std::size_t>(shape.tones - 1)] < 0) {
    return false;
  }
  tuplet.chords = chords;
  return true;
}

// The gate that gives every tone's gate exactly (the last may be tied).
bool gates_fit(std::span<const Chord> run, const Shape& shape, const TupletRules& rules,
               Tuplet& tuplet) {
  const int last = tuplet.chord_of[static_cast<std::size_t>(shape.tones - 1)];  // a note
  auto fits = [&](int eighths, bool tie) {
    for (int chord = 0; chord < tuplet.chords; ++chord) {
      const int want = tie && chord == last ? shape.tie_gate() : shape.gate(eighths);
      if (run[static_cast<std::size_t>(chord)].gate != want) return false;
    }
    tuplet.gate_eighths = eighths;
    tuplet.tie = tie;
    return true;
  };
  if (!rules.exact) {
    tuplet.gate_eighths = rules.gate_in_force;
    return true;
  }
  for (const bool tie : {false, true}) {
    if (fits(rules.gate_in_force, tie)) return true;
    for (const int eighths : kGateOrder) {
      if (fits(eighths, tie)) return true;
    }
  }
  return false;
}

}  // namespace

Tuplet find_tuplet(std::span<const Chord> run, std::int64_t after, const TupletRules& rules,
                   const LengthTable& lengths) {
  Tuplet tuplet;
  if (run.empty() || run.front().count != 1) return tuplet;
  // The shortest span first: two triplets of a beat each, not a sextuplet
  // of a half note.
  for (const int number : kSpanNumbers) {
    for (int dots = 0; dots <= 2; ++dots) {
      const Shape base{span_numerator(rules.whole, dots), number, 1};
      if (base.span() <= 0 || run.front().onset + base.span() > rules.limit) continue;
      for (int tones = 3; tones <= Tuplet::kMostTones; ++tones) {
        const Shape shape{base.numerator, number, tones};
        if (shape.step() <= 0) break;
        // Even steps of a value a reader expects are written as that value.
        if (shape.span() % tones == 0 && lengths.plain(shape.step())) continue;
        if (!place(run, after, shape, tuplet)) continue;
        // Played notes fill every tone: a held note is not cut by a rest.
        if (!rules.exact && tuplet.chords != tones) continue;
        if (!gates_fit(run, shape, rules, tuplet)) continue;
        tuplet.tones = tones;
        tuplet.number = number;
        tuplet.dots = dots;
        tuplet.span = shape.span();
        return tuplet;
      }
    }
  }
  tuplet.chords = 0;
  return tuplet;
}

}  // namespace nuvor::import
