// Everything the rule actions share during one compile: the musical
// settings, the tones and lengths of the note being built, the bar
// bookkeeping and the constant tables of pitch and key.
#pragma once

#include <array>
#include <cstdint>

#include "core/arith16.hpp"
#include "io/source_place.hpp"
#include "scan/tone_value.hpp"

namespace nuvor {

inline constexpr i16 BAR_MARK = -32000;    // pending length of a '|' inside a rhythm list
inline constexpr i16 kRestOffset = 10000;  // a rest length is stored as ticks - 10000
inline constexpr i16 kTieGate = 9;         // gate recorded for a length marked '^'
inline constexpr int kPendingCapacity = 1024;

// Semitones of the scale steps C D E F G A B above C.
inline constexpr std::array<i16, 7> kScaleOffset = {0, 2, 4, 5, 7, 9, 11};
// The scale steps in the order a key signature gives them sharps (F C G D A E B)
// and flats (B E A D G C F).
inline constexpr std::array<i16, 7> kSharpOrder = {3, 0, 4, 1, 5, 2, 6};
inline constexpr std::array<i16, 7> kFlatOrder = {6, 2, 5, 1, 4, 0, 3};

inline constexpr int kWholeDivisions = 128;

struct ScoreState {
  explicit ScoreState(i16 start_ticks) : whole_ticks(start_ticks) {
    for (int d = 1; d <= kWholeDivisions; ++d)
      whole_over[d] = div16(whole_ticks, static_cast<i16>(d));
  }

  // Settings.
  i16 whole_ticks;  // ticks per whole note, fixed for the compile
  // The ticks of a plain length number d, whole_ticks / d, for d from 1 to
  // kWholeDivisions: worked out once, as nearly every note needs one and a
  // division is the slowest step on its way.
  std::array<i16, kWholeDivisions + 1> whole_over{};
  i16 default_ticks = 24;
  i16 octave = 4;
  i16 saved_octave = 0;
  i16 gate = 7;  // eighths of a length
  i16 velocity = 64;
  i16 time_num = 4;
  i16 time_den = 4;
  i16 tempo = 120;
  i16 bar_number = 1;

  // The tones and lengths of the note, chord or tuplet being built.
  std::array<i16, kPendingCapacity> tone_buf{};
  std::array<i16, kPendingCapacity> len_buf{};
  std::array<i16, kPendingCapacity> gate_buf{};
  // The counts side by side with the flags below: every note empties both
  // buffers, and the four stores that does then merge into one or two.
  int ntones = 0;
  int nlens = 0;
  // Whether a dropped append has been reported since each buffer was last
  // emptied, so that an overlong chord or list warns once.
  bool tones_overflow_reported = false;
  bool lens_overflow_reported = false;
  // Where each pending tone and length was written, when places are kept.
  std::array<SourcePlace, kPendingCapacity> tone_place{};
  std::array<SourcePlace, kPendingCapacity> len_place{};

  // Bar bookkeeping.
  i16 bar_ticks = 0;
  i16 tail_ticks = 0;
  i16 head_ticks = 0;

  // Key and accidentals, by scale step.
  std::array<i16, 7> key_acc{};
  std::array<i16, 7> bar_acc{};
  bool key_active = false;
  bool use_sharp_names = false;

  void clear_tones() {
    ntones = 0;
    tones_overflow_reported = false;
  }
  void clear_lengths() {
    nlens = 0;
    lens_overflow_reported = false;
  }
};

}  // namespace nuvor
