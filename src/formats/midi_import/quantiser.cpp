#include "formats/midi_import/quantiser.hpp"

#include <algorithm>

namespace nuvor::import {

namespace {

std::int64_t nearest(std::int64_t t, std::int64_t origin, std::int64_t step) {
  const std::int64_t from = t - origin;
  const std::int64_t steps = from >= 0 ? (from + step / 2) / step : -((-from + step / 2) / step);
  return origin + steps * step;
}

}  // namespace

void Quantiser::note(const Note& note) {
  // A beat holds the onsets that round into it: from half a step before it.
  while (note.onset >= beat_start_ + beat_ - grid_ / 2) {
    if (beat_notes_.empty()) {
      // Straight to the beat of this note over any silence.
      beat_start_ = (note.onset + grid_ / 2) / beat_ * beat_;
      break;
    }
    close_beat();
  }
  beat_notes_.push_back(note);
}

void Quantiser::finish() {
  while (!beat_notes_.empty()) close_beat();
}

void Quantiser::close_beat() {
  const int triplet = grid_ * 4 / 3;
  bool use_triplets = false;
  if (triplets_ && triplet > 0 && grid_ % 3 == 0) {
    std::int64_t straight_error = 0;
    std::int64_t triplet_error = 0;
    for (const Note& n : beat_notes_) {
      // Squares: one onset far from a grid speaks against it more than two
      // a little off.
      const std::int64_t straight = n.onset - nearest(n.onset, beat_start_, grid_);
      const std::int64_t third = n.onset - nearest(n.onset, beat_start_, triplet);
      straight_error += straight * straight;
      triplet_error += third * third;
    }
    use_triplets = triplet_error < straight_error;
  }
  const int step = use_triplets ? triplet : grid_;
  for (Note& n : beat_notes_) {
    const std::int64_t onset = nearest(n.onset, beat_start_, step);
    const std::int64_t held =
        std::max<std::int64_t>(step, (n.end - n.onset + step / 2) / step * step);
    n.onset = std::max<std::int64_t>(0, onset);
    n.end = n.onset + held;
  }
  std::stable_sort(beat_notes_.begin(), beat_notes_.end(),
                   [](const Note& a, const Note& b) { return a.onset < b.onset; });
  for (const Note& n : beat_notes_) out_.note(n);
  beat_notes_.clear();
  beat_start_ += beat_;
}

}  // namespace nuvor::import
