// Splits one lane's notes into voices that a source can hold: notes that
// start together and sound equally long (and equally loud, when exact) are
// a chord; a chord goes to the first voice whose last chord has ended by
// its onset (or runs into it no further than a tie carries it), else to a
// new voice. One source is one line of chords, so a voice that holds a
// long note under moving ones becomes a part of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/midi_import/note_collector.hpp"
#include "formats/midi_import/source_writer.hpp"

namespace nuvor::import {

class VoiceFactory {
 public:
  virtual ~VoiceFactory() = default;
  // The writer of voice `index`; made when first asked for (index is then
  // the number of voices so far).
  virtual SourceWriter& voice(int index) = 0;
};

class VoiceSplit final : public NoteReceiver {
 public:
  // `grid` 0: exact (a chord's notes share gate and velocity); otherwise the
  // quantiser's grid, within which lengths count as equal and a note may run
  // into the next one.
  VoiceSplit(VoiceFactory& voices, int grid) : voices_(voices), grid_(grid) {}
  void note(const Note& note) override;
  void finish();
  int voice_count() const { return static_cast<int>(voices_state_.size()); }
  std::int64_t notes() const { return notes_; }

 private:
  struct VoiceState {
    std::int64_t onset = -1;
    int gate = 0;
  };
  void close_onset();
  bool fits(const VoiceState& voice, std::int64_t onset) const;
  void place(Chord& chord);

  VoiceFactory& voices_;
  int grid_;
  std::vector<Note> group_;  // the notes of one onset
  std::vector<VoiceState> voices_state_;
  std::int64_t notes_ = 0;
};

}  // namespace nuvor::import
