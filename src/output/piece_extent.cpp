/*
 * Widens the pitch range and the end time by the notes that pass the same test as in
 * PianoRollWriter::note.
 */
#include "output/piece_extent.hpp"

#include <algorithm>

namespace nuvor {

void PieceExtent::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                       std::int16_t velocity, bool) {
  if (note >= 0 && note <= 127 && gate > 0 && velocity > 0) {
    lowest_ = std::min<int>(lowest_, note);
    highest_ = std::max<int>(highest_, note);
    end_ = std::max(end_, now_ + gate);
  }
  advance(step);
}

}  // namespace nuvor
