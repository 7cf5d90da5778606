#include "formats/midi_import/tuplet_finder.hpp"

#include <algorithm>

namespace nuvor::import {

namespace {

using Shape = TupletFinder::Shape;

constexpr int kSpanNumbers[] = {64, 32, 16, 8, 4, 2, 1};
constexpr int kGateOrder[] = {7, 8, 6, 5, 4, 3, 2, 1, 0};
// The lowest note the notation writes: a lower one is left out, which a
// tuplet cannot do.
constexpr int kLowestWritten = 13;

// The span numerator of a tuplet with `dots`, as the compile reckons it.
int span_numerator(int whole, int dots) {
  return dots == 0 ? whole : dots == 1 ? whole * 3 / 2 : whole * 7 / 4;
}

// Rests may be at most a third of the tones: a tuplet of a note or two
// among rests reads worse than the plain values.
bool few_rests(int tones, int notes) {
  return (tones - notes) * 3 <= tones;
}

// Places the run's chords on the tones of `shape` from the first one's
// onset: false when one lies between two tones or is not a single note,
// or the tuplet would not end on a note.
bool place(std::span<const Chord> run, std::int64_t after, const Shape& shape,
           const TupletRules& rules, Tuplet& tuplet) {
  const std::int64_t start = run.front().onset;
  const std::int64_t end = start + shape.span;
  tuplet.chord_of.fill(-1);
  int chords = 0;
  while (chords < static_cast<int>(run.size()) &&
         run[static_cast<std::size_t>(chords)].onset < end) {
    const Chord& chord = run[static_cast<std::size_t>(chords)];
    const std::int64_t from = chord.onset - start;
    if (chord.count != 1 || chord.pitches[0] < kLowestWritten || from % shape.step != 0 ||
        from / shape.step >= shape.tones ||
        (rules.exact && chord.velocity != run.front().velocity)) {
      return false;
    }
    tuplet.chord_of[static_cast<std::size_t>(from / shape.step)] = static_cast<std::int8_t>(chords);
    ++chords;
  }
  const std::int64_t next =
      chords < static_cast<int>(run.size()) ? run[static_cast<std::size_t>(chords)].onset : after;
  if (next < end || chords < 2 || !few_rests(shape.tones, chords) ||
      tuplet.chord_of[static_cast<std::size_t>(shape.tones - 1)] < 0) {
    return false;
  }
  tuplet.chords = chords;
  return true;
}

// The gate that gives every tone's gate exactly (the last, a note, may be
// tied).
bool gates_fit(std::span<const Chord> run, const Shape& shape, const TupletRules& rules,
               Tuplet& tuplet) {
  if (!rules.exact) {
    tuplet.gate_eighths = rules.gate_in_force;
    return true;
  }
  const int last = tuplet.chord_of[static_cast<std::size_t>(shape.tones - 1)];
  auto fits = [&](int eighths, bool tie) {
    for (int chord = 0; chord < tuplet.chords; ++chord) {
      const int want = tie && chord == last ? shape.tie_gate() : shape.gate(eighths);
      if (run[static_cast<std::size_t>(chord)].gate != want) return false;
    }
    tuplet.gate_eighths = eighths;
    tuplet.tie = tie;
    return true;
  };
  for (const bool tie : {false, true}) {
    if (fits(rules.gate_in_force, tie)) return true;
    for (const int eighths : kGateOrder) {
      if (fits(eighths, tie)) return true;
    }
  }
  return false;
}

}  // namespace

TupletFinder::TupletFinder(int whole, const LengthTable& lengths) {
  for (const int number : kSpanNumbers) {
    for (int dots = 0; dots <= 2; ++dots) {
      for (int tones = 3; tones <= Tuplet::kMostTones; ++tones) {
        Shape shape;
        shape.numerator = span_numerator(whole, dots);
        shape.number = number;
        shape.dots = dots;
        shape.tones = tones;
        shape.span = shape.numerator / number;
        shape.step = shape.span / tones;
        if (shape.step <= 0) break;
        // Even steps of a value a reader expects are written as that value.
        if (shape.span % tones == 0 && lengths.plain(shape.step)) continue;
        shapes_[shape_count_++] = shape;
        longest_span_ = std::max(longest_span_, shape.span);
      }
    }
  }
  std::stable_sort(shapes_.begin(), shapes_.begin() + static_cast<std::ptrdiff_t>(shape_count_),
                   [](const Shape& a, const Shape& b) { return a.span < b.span; });
}

Tuplet TupletFinder::find(std::span<const Chord> run, std::int64_t after,
                          const TupletRules& rules) const {
  Tuplet tuplet;
  // The second chord is always a tone of the tuplet: most runs end here.
  if (run.size() < 2 || run[0].count != 1 || run[1].count != 1 ||
      (rules.exact && run[1].velocity != run[0].velocity)) {
    return tuplet;
  }
  const std::int64_t start = run[0].onset;
  if (run[1].onset - start >= longest_span_) return tuplet;
  const int second = static_cast<int>(run[1].onset - start);
  for (std::size_t i = 0; i < shape_count_; ++i) {
    const Shape& shape = shapes_[i];
    if (start + shape.span > rules.limit) break;
    // The second chord on a tone with only rests before it, the first
    // one's gate within its step.
    if (shape.step > second || second % shape.step != 0 ||
        !few_rests(shape.tones, shape.tones - second / shape.step + 1) ||
        (rules.exact && run[0].gate > shape.step)) {
      continue;
    }
    if (!place(run, after, shape, rules, tuplet)) continue;
    // Played notes fill every tone: a held note is not cut by a rest.
    if (!rules.exact && tuplet.chords != shape.tones) continue;
    if (!gates_fit(run, shape, rules, tuplet)) continue;
    tuplet.tones = shape.tones;
    tuplet.number = shape.number;
    tuplet.dots = shape.dots;
    tuplet.span = shape.span;
    return tuplet;
  }
  tuplet.chords = 0;
  return tuplet;
}

}  // namespace nuvor::import
