/*
 * Sounding notes widen the pitch range or the drum set and push the end on; merge() joins the
 * measures of two parts.
 */
#include "events/piece_extent.hpp"

#include <algorithm>

namespace nuvor {

void PieceExtent::note(std::int16_t written, std::int16_t step, std::int16_t gate,
                       std::int16_t velocity, bool) {
  const int note = written + transpose_;
  if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    if (drums_) {
      drum_notes_.set(static_cast<std::size_t>(note));
    } else {
      lowest_ = std::min(lowest_, note);
      highest_ = std::max(highest_, note);
    }
    // A gate can outlast its step: from tick 96, gate 60 ends at 156, step 48 at 144.
    end_ = std::max(end_, now_ + gate);
  }
  advance(step);
}

void PieceExtent::merge(const PieceExtent& other) {
  lowest_ = std::min(lowest_, other.lowest_);
  highest_ = std::max(highest_, other.highest_);
  // end_ticks() also counts the other part's closing rests.
  end_ = std::max(end_, other.end_ticks());
  drum_notes_ |= other.drum_notes_;
}

}  // namespace nuvor
