// Puts played notes on the grid, a beat (a quarter note) at a time. Which
// grid a beat takes, the straight one or the triplet one (four triplet
// steps in the time of three straight ones), is decided from all of its onsets together: each
// reading of the beat is scored by the squared distance of the onsets from its steps, plus a price
// for what makes a rhythm less likely, and the cheaper wins:
// - two onsets that fall on one step (a chord played twice over), and
// - a syncopation: an onset on the off-step with the step after it empty
//   (a sixteenth, eighth, sixteenth figure, or a triplet of two notes).
// At 120 a minute a sixteenth and a triplet eighth lie only 42 ms apart,
// so a single onset cannot tell them apart; three evenly spaced ones can.
// A note's length goes to whole steps of the grid its beat took, at least
// one. Only the notes of one beat wait.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/midi_import/note_collector.hpp"

namespace nuvor::import {

class Quantiser final : public NoteReceiver {
 public:
  // Onsets arrive in `fine` parts of a source tick and leave in source
  // ticks. `grid` in source ticks (12 at 192 a whole note: sixteenths);
  // `beat` the source ticks of a quarter note.
  Quantiser(NoteReceiver& out, int grid, int beat, bool triplets, int fine)
      : out_(out),
        grid_(static_cast<std::int64_t>(grid) * fine),
        beat_(static_cast<std::int64_t>(beat) * fine),
        fine_(fine),
        triplets_(triplets) {}
  void note(const Note& note) override;
  void finish();

 private:
  void close_beat();
  double reading_cost(std::int64_t step) const;

  NoteReceiver& out_;
  std::int64_t grid_;
  std::int64_t beat_;
  int fine_;
  bool triplets_;
  std::int64_t beat_start_ = 0;
  std::vector<Note> beat_notes_;
};

}  // namespace nuvor::import
