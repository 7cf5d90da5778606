/*
 * Gathers notes into a group while they share an onset; a note with another onset, or finish(),
 * closes the group. Closing sorts it, cuts it into chords and gives each chord to the lowest voice
 * that fits() accepts, opening a new one when none does. Notes must arrive with equal onsets
 * together, and finish() must follow the last note, or the final group never reaches a voice.
 */
#include "formats/midi_import/voice_split.hpp"

#include <algorithm>

#include "formats/midi_import/length_table.hpp"

namespace nuvor::import {

void VoiceSplit::note(const Note& note) {
  if (!group_.empty() && note.onset != group_.front().onset) close_onset();
  group_.push_back(note);
  ++notes_;
}

void VoiceSplit::finish() {
  if (!group_.empty()) close_onset();
}

bool VoiceSplit::fits(const VoiceState& voice, std::int64_t onset) const {
  if (voice.onset < 0) return true;
  // Chords of one onset never share a voice, since the writer needs rising onsets.
  if (voice.onset >= onset) return false;
  // For a step of 48, exact mode takes a gate up to 48 * 9 / 8 + 1 = 55.
  const std::int64_t step = onset - voice.onset;
  if (grid_ > 0) return voice.gate <= step + grid_;
  // A tie sounds nine eighths of the step; a one-note sequence one more.
  return voice.gate <= step || voice.gate <= step * 9 / 8 + 1;
}

void VoiceSplit::place(Chord& chord) {
  std::size_t v = 0;
  while (v < voices_state_.size() && !fits(voices_state_[v], chord.onset)) ++v;
  if (v == voices_state_.size()) voices_state_.push_back({});
  voices_state_[v] = VoiceState{chord.onset, chord.gate};
  voices_.voice(static_cast<int>(v)).add(chord);
}

void VoiceSplit::close_onset() {
  const int longest = LengthTable::kMaxTicks * 9 / 8 + 1;
  auto gate_of = [&](const Note& n) {
    return static_cast<int>(std::min<std::int64_t>(n.end - n.onset, longest));
  };
  // With a grid, 100 becomes 104, while 127 rounds to 128 and is clamped to 120.
  auto velocity_of = [&](const Note& n) {
    if (grid_ == 0) return static_cast<int>(n.velocity);
    // Played velocities vary from note to note: steps of V (eighths of 127).
    return std::clamp((n.velocity + 4) / 8 * 8, 8, 120);
  };
  // Longest first, so that a held note takes the first voice.
  std::stable_sort(group_.begin(), group_.end(), [&](const Note& a, const Note& b) {
    if (gate_of(a) != gate_of(b)) return gate_of(a) > gate_of(b);
    if (grid_ == 0 && a.velocity != b.velocity) return a.velocity > b.velocity;
    return a.pitch < b.pitch;
  });
  std::size_t i = 0;
  while (i < group_.size()) {
    Chord chord;
    chord.onset = group_[i].onset;
    chord.gate = gate_of(group_[i]);
    chord.velocity = velocity_of(group_[i]);
    std::size_t j = i;
    bool seen[128] = {};
    while (j < group_.size()) {
      const int gate = gate_of(group_[j]);
      // With a grid, gates are measured against the chord's longest, not the previous note: at
      // grid 12, gates 100, 90 and 85 give a chord of two, then a new one from 85.
      const bool same = grid_ == 0 ? gate == chord.gate && velocity_of(group_[j]) == chord.velocity
                                   : chord.gate - gate <= grid_;
      if (!same) break;
      // A repeated pitch is dropped, which also keeps the count within 128.
      if (!seen[group_[j].pitch]) {
        seen[group_[j].pitch] = true;
        chord.pitches[static_cast<std::size_t>(chord.count++)] = group_[j].pitch;
      }
      if (grid_ != 0) chord.velocity = std::max(chord.velocity, velocity_of(group_[j]));
      ++j;
    }
    std::sort(chord.pitches.begin(), chord.pitches.begin() + chord.count);
    place(chord);
    i = j;
  }
  group_.clear();
}

}  // namespace nuvor::import
