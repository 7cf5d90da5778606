// Appending to the pending tone and length buffers. The buffers hold 1024
// entries; an append beyond that is dropped, and the first one dropped since
// the buffer was last emptied is reported.
#pragma once

#include "score/actions.hpp"

namespace nuvor {

// With `keep_place` the rule's place goes with the entry.
[[gnu::always_inline]] inline void append_tone(ActionContext& c, i16 tone, bool keep_place) {
  ScoreState& s = c.score;
  if (s.ntones < kPendingCapacity) {
    if (keep_place) s.tone_place[s.ntones] = c.rule_place;
    s.tone_buf[s.ntones++] = tone;
  } else if (!s.tones_overflow_reported) {
    s.tones_overflow_reported = true;
    c.console.warn("Too Many Notes");
  }
}

[[gnu::always_inline]] inline void append_length(ActionContext& c, i16 length, i16 gate,
                                                 bool keep_place) {
  ScoreState& s = c.score;
  if (s.nlens < kPendingCapacity) {
    if (keep_place) s.len_place[s.nlens] = c.rule_place;
    s.len_buf[s.nlens] = length;
    s.gate_buf[s.nlens] = gate;
    ++s.nlens;
  } else if (!s.lens_overflow_reported) {
    s.lens_overflow_reported = true;
    c.console.warn("Too Many Notes");
  }
}

// A rest entry of the length buffer back to its ticks.
constexpr i16 rest_ticks(i16 entry) {
  return add16(entry, kRestOffset);
}

}  // namespace nuvor
