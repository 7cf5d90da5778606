// The rule actions: one routine per grammar rule that has one, run by the
// parser at each reduction. An action reads the values of its rule's
// symbols from the value stack and may set the value of the left-hand side.
#pragma once

#include "core/console.hpp"
#include "core/debug_echo.hpp"
#include "core/event_sink.hpp"
#include "io/source_place.hpp"
#include "score/score_state.hpp"

namespace nuvor {

// The score and the echo are held here, not referred to, so that an action
// compiled into the parser's loop finds them one load away.
struct ActionContext {
  ScoreState score;
  EventSink& events;
  Console& console;
  DebugEcho echo;
  // Just past the value of the last right-hand symbol; the value of
  // symbol k of n lies n - k entries below the last one.
  const i16* values_end = nullptr;
  // The value the left-hand symbol gets, preset by the parser.
  i16 yyval = 0;
  // Kept only when a sink asks for the places of events (event_place is
  // then set): the places of the rule's symbols, ending where values_end
  // does, and the place of the rule being reduced (its first symbol's).
  const SourcePlace* places_end = nullptr;
  SourcePlace rule_place;
  // Where the place of each event is left just before it goes to `events`.
  EventPlace* event_place = nullptr;

  i16 below_top(int entries) const { return values_end[-1 - entries]; }
};

// The values of a rule's right-hand symbols, for the actions compiled into
// the parser's loop: they take these and give the left-hand value back
// instead of going through the context, so that both can stay in registers.
struct Operands {
  const i16* end;  // just past the value of the last right-hand symbol
  // Non-null when places are kept (the fast engine knows which when it is
  // built, so a compile without places does none of their work).
  const SourcePlace* places = nullptr;
  i16 below_top(int entries) const { return end[-1 - entries]; }
};

// The actions, by the part of the notation they serve. Those every plain
// note runs are in score/plain_note_actions.hpp.
namespace actions {
// Pitch and key.
void sharp_key(ActionContext& c);   // : # n :   : + n :   : n :
void flat_key(ActionContext& c);    // : - n :
void key_number(ActionContext& c);  // K n
void group_open(ActionContext& c);
void group_close(ActionContext& c);
void octave_set(ActionContext& c);   // O n
void octave_up(ActionContext& c);    // >
void octave_down(ActionContext& c);  // <
// Directives.
void time_signature(ActionContext& c);
void volume(ActionContext& c);        // V n
void volume_exact(ActionContext& c);  // @V n
void default_length(ActionContext& c);
void gate(ActionContext& c);
void tempo(ActionContext& c);
// Lengths and rhythm lists.
void list_bar_mark(ActionContext& c);
void list_note(ActionContext& c);
void length_tied(ActionContext& c);
void list_open(ActionContext& c);
void list_close(ActionContext& c);
void leng_dotted(ActionContext& c);
void leng_double_dotted(ActionContext& c);
void leng_triple_dotted(ActionContext& c);
// Notes, chords and sequences.
void sequence(ActionContext& c);
// Tuplets.
void tuplet(ActionContext& c);
void tuplet_tied(ActionContext& c);
void tuplet_dotted(ActionContext& c);
void tuplet_dotted_tied(ActionContext& c);
void tuplet_double_dotted(ActionContext& c);
void tuplet_double_dotted_tied(ActionContext& c);
}  // namespace actions

}  // namespace nuvor
