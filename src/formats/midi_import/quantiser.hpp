// Puts played notes on the grid: each beat (a quarter note) at a time, the
// onsets go to the nearest step of the straight grid or, when that beat's
// onsets lie closer to thirds, of the triplet grid (four triplet steps in
// the time of three straight ones); a note's length goes to whole steps of
// the grid its beat took, at least one. Only the notes of one beat wait.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/midi_import/note_collector.hpp"

namespace nuvor::import {

class Quantiser final : public NoteReceiver {
 public:
  // `grid` in source ticks (12 at 192 a whole note: sixteenths); `beat` the
  // ticks of a quarter note.
  Quantiser(NoteReceiver& out, int grid, int beat, bool triplets)
      : out_(out), grid_(grid), beat_(beat), triplets_(triplets) {}
  void note(const Note& note) override;
  void finish();

 private:
  void close_beat();

  NoteReceiver& out_;
  int grid_;
  int beat_;
  bool triplets_;
  std::int64_t beat_start_ = 0;
  std::vector<Note> beat_notes_;
};

}  // namespace nuvor::import
