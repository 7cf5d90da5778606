// The two event writers every note, chord, sequence and tuplet goes
// through: a note or pause line, and a bar line.
#pragma once

#include "score/actions.hpp"

namespace nuvor {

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
