// The elements that are not notes: time signature, volume,
// default length, gate and tempo.
#include "score/actions.hpp"
#include "score/emit.hpp"

namespace nuvor::actions {

void time_signature(ActionContext& c) {
  // Entry 0 is the rule's last symbol and entry 2 stands between the two numbers, so both are
  // skipped.
  const i16 numerator = c.below_top(3);
  const i16 denominator = c.below_top(1);
  c.score.time_num = numerator;
  c.score.time_den = denominator;
  mark_rule_event(c);
  c.events.time_signature(numerator, denominator);
}

void volume(ActionContext& c) {
  const i16 n = c.below_top(0);
  // V 15 gives 120; from 16 on, where n * 8 would pass 127, the velocity stays at 127.
  c.score.velocity = n <= 15 ? mul16(n, 8) : i16{127};
  c.echo.value("@VOLUME ", c.score.velocity, "\n");
  mark_rule_event(c);
  c.events.volume(c.score.velocity);
}

void volume_exact(ActionContext& c) {
  const i16 n = c.below_top(0);
  c.score.velocity = n <= 127 ? n : i16{127};
  c.echo.value("@@VOLUME ", c.score.velocity, "\n");
  mark_rule_event(c);
  c.events.volume(c.score.velocity);
}

void default_length(ActionContext& c) {
  i16 n = c.below_top(0);
  if (n == 0) {
    // Reported like a length 0 and taken as 1: a whole note.
    c.console.warn("Illegal Length");
    n = 1;
  }
  // Kept as ticks: digit_default divides the whole note by them to get a length number back.
  c.score.default_ticks = div16(c.score.whole_ticks, n);
  c.echo.value("@DEFAULT LENGTH ", div16(c.score.whole_ticks, n), "\n");
}

void gate(ActionContext& c) {
  const i16 n = c.below_top(0);
  // length_plain copies the gate into each entry it appends, so a change reaches only later
  // lengths. A gate of 12 is stored as 9 but echoed as 12.
  c.score.gate = n <= 9 ? n : i16{9};
  c.echo.value("@GATE ", n, "\n");
}

void tempo(ActionContext& c) {
  const i16 n = c.below_top(0);
  c.score.tempo = n;
  mark_rule_event(c);
  c.events.tempo(n);
}

}  // namespace nuvor::actions
