#include "formats/midi_import/quantiser.hpp"

#include <algorithm>
#include <array>

namespace nuvor::import {

namespace {

std::int64_t nearest(std::int64_t t, std::int64_t origin, std::int64_t step) {
  const std::int64_t from = t - origin;
  const std::int64_t steps = from >= 0 ? (from + step / 2) / step : -((-from + step / 2) / step);
  return origin + steps * step;
}

// The prices, in fourth powers of a straight step's distance: a
// syncopation costs as much as an onset two fifths of a step off, a
// collision more than any one onset can.
constexpr double kSyncopation = 0.025;
constexpr double kCollision = 0.1;
// Steps a beat can hold: up to 32nds, with one step either side.
constexpr int kMostSteps = 16;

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

// How unlikely the beat reads on a grid of `step`: the distances, each to
// the fourth power (a reading that must move one onset far is less likely
// than one that moves several a little: players stay within some reach of
// the time), plus the prices above.
double Quantiser::reading_cost(std::int64_t step) const {
  std::array<int, kMostSteps + 2> on_step{};  // index 0: the step before the beat
  double cost = 0;
  for (const Note& n : beat_notes_) {
    const std::int64_t at = nearest(n.onset, beat_start_, step);
    const double off = static_cast<double>(n.onset - at) / static_cast<double>(grid_);
    cost += off * off * off * off;
    const std::int64_t index = (at - beat_start_) / step + 1;
    if (index >= 0 && index < static_cast<std::int64_t>(on_step.size())) {
      ++on_step[static_cast<std::size_t>(index)];
    }
  }
  const auto steps = static_cast<std::size_t>(beat_ / step);
  for (std::size_t i = 1; i <= steps && i < on_step.size(); ++i) {
    if (on_step[i] > 1) cost += (on_step[i] - 1) * kCollision;
    // An onset on an off-step (odd within the beat) with the step after it
    // empty: the note sounds over the stronger step.
    const bool off_step = (i - 1) % 2 == 1;
    if (off_step && on_step[i] > 0 && i < steps && i + 1 < on_step.size() && on_step[i + 1] == 0) {
      cost += kSyncopation;
    }
  }
  return cost;
}

void Quantiser::close_beat() {
  const std::int64_t triplet = grid_ * 4 / 3;
  std::int64_t step = grid_;
  if (triplets_ && (grid_ / fine_) % 3 == 0 && beat_ / grid_ < kMostSteps &&
      reading_cost(triplet) < reading_cost(grid_)) {
    step = triplet;
  }
  for (Note& n : beat_notes_) {
    const std::int64_t onset = std::max<std::int64_t>(0, nearest(n.onset, beat_start_, step));
    const std::int64_t held =
        std::max<std::int64_t>(step, (n.end - n.onset + step / 2) / step * step);
    n.onset = onset / fine_;
    n.end = (onset + held) / fine_;
  }
  std::stable_sort(beat_notes_.begin(), beat_notes_.end(),
                   [](const Note& a, const Note& b) { return a.onset < b.onset; });
  for (const Note& n : beat_notes_) out_.note(n);
  beat_notes_.clear();
  beat_start_ += beat_;
}

}  // namespace nuvor::import
