// The two event writers every note, chord, sequence and tuplet goes
// through: a note or pause line, and a bar line.
#pragma once

#include "score/actions.hpp"

namespace nuvor {

// The places of the event about to be written, for the sinks that ask.
inline void mark_event(ActionContext& c, SourcePlace element, SourcePlace length) {
  if (c.event_place != nullptr) *c.event_place = {element, length};
}
// The same for tone j of the pending tones against length entry i.
inline void mark_pending_event(ActionContext& c, int j, int i) {
  if (c.event_place != nullptr) *c.event_place = {c.score.tone_place[j], c.score.len_place[i]};
}
// A directive's event: the directive's own place.
inline void mark_rule_event(ActionContext& c) {
  mark_event(c, c.rule_place, c.rule_place);
}

// A note line for a sounding tone, a pause line for note 0. Velocity and
// spelling are the ones in force now.
[[gnu::always_inline]] inline void emit_event(ActionContext& c, i16 note, i16 step, i16 gate) {
  if (note == 0) {
    c.events.pause(step, gate);
  } else {
    c.events.note(note, step, gate, c.score.velocity, c.score.use_sharp_names);
  }
}

// Opens the next bar, reporting `counter` as the ticks of the bar that ends,
// and empties the counter.
[[gnu::always_inline]] inline void emit_bar(ActionContext& c, i16& counter) {
  c.score.bar_number = add16(c.score.bar_number, 1);
  c.events.bar(c.score.bar_number, counter);
  counter = 0;
}

}  // namespace nuvor
