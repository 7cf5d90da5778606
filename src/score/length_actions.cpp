// Lengths: length numbers, dots and ties turned into ticks and appended to
// the pending lengths with their gates, and the rhythm lists in brackets.
#include "score/actions.hpp"
#include "score/pending.hpp"
#include "score/plain_note_actions.hpp"

namespace nuvor::actions {

// The digit is the first symbol; the dots stand above it on the stack.
void leng_dotted(ActionContext& c) {
  c.yyval = ticks_of(c, c.below_top(1), 3, 2);
}
void leng_double_dotted(ActionContext& c) {
  c.yyval = ticks_of(c, c.below_top(2), 7, 4);
}
void leng_triple_dotted(ActionContext& c) {
  c.yyval = ticks_of(c, c.below_top(3), 15, 8);
}

void length_tied(ActionContext& c) {
  const i16 ticks = low10(c.below_top(1));
  append_length(c, ticks, kTieGate, c.places_end != nullptr);
  c.yyval = ticks;
}

void list_open(ActionContext& c) {
  c.score.clear_lengths();
}

// The list's ticks were counted one inner note at a time.
void list_close(ActionContext& c) {
  c.yyval = 0;
}

void list_bar_mark(ActionContext& c) {
  append_length(c, BAR_MARK, 0, c.places_end != nullptr);
  c.score.bar_acc = c.score.key_acc;
}

void list_note(ActionContext& c) {
  ScoreState& s = c.score;
  // The inner note gave its length only; its tone is taken off again.
  if (s.ntones > 0) --s.ntones;
  // The entry's place is the inner note's: it set the rhythm.
  if (c.places_end != nullptr && s.nlens > 0) s.len_place[s.nlens - 1] = c.rule_place;
  // An inner rest makes its entry a rest of that length.
  if (c.below_top(0) < 0 && s.nlens > 0) {
    i16& entry = s.len_buf[s.nlens - 1];
    entry = sub16(low10(entry), kRestOffset);
  }
}

}  // namespace nuvor::actions
