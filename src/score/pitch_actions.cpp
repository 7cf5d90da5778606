// Key signatures, letters with their accidentals, notes given by number,
// groups of tones and the octave commands.
#include "score/actions.hpp"
#include "score/emit.hpp"
#include "score/pending.hpp"
#include "score/plain_note_actions.hpp"

namespace nuvor::actions {

namespace {

// A key signature of n sharps (+1) or flats (-1). More than seven give all
// seven steps the accidental; the line shows n as written.
void key_signature(ActionContext& c, i16 n, const std::array<i16, 7>& order, i16 accidental) {
  ScoreState& s = c.score;
  // Both tables are emptied first, so nothing of an earlier key or of this bar's accidentals
  // survives. Two sharps then set steps 3 and 0, F and C.
  s.key_acc.fill(0);
  s.bar_acc.fill(0);
  for (int i = 0; i < n && i < 7; ++i) {
    s.key_acc[order[i]] = accidental;
    s.bar_acc[order[i]] = accidental;
  }
  const bool sharps = accidental > 0;
  mark_rule_event(c);
  c.events.key_signature(n, sharps);
  s.use_sharp_names = sharps;
  // Set even when n is 0: from here on a written sharp or flat stays in bar_acc until a bar line
  // copies key_acc back.
  s.key_active = true;
}

}  // namespace

void sharp_key(ActionContext& c) {
  key_signature(c, c.below_top(1), kSharpOrder, 1);
}
void flat_key(ActionContext& c) {
  key_signature(c, c.below_top(1), kFlatOrder, -1);
}

void key_number(ActionContext& c) {
  const i16 n = c.below_top(0);
  // A number outside 13 to 127 adds no tone and leaves yyval at its preset.
  if (n > 127 || n < 13) {
    c.console.warn("Illegal KEY #");
    return;
  }
  append_tone(c, n, c.places_end != nullptr);
  c.yyval = n;
  c.echo.value("\tKEY ", n, "\n");
}

// Octave commands inside the group last only until group_close puts the saved octave back.
void group_open(ActionContext& c) {
  c.score.saved_octave = c.score.octave;
  c.score.clear_tones();
}

void group_close(ActionContext& c) {
  c.score.octave = c.score.saved_octave;
}

void octave_set(ActionContext& c) {
  const i16 n = c.below_top(0);
  if (n > 10) {
    c.console.warn("Octarb Too High.");
  } else if (n < 2) {
    c.console.warn("Octarb Too Low.");
  } else {
    c.score.octave = n;
    c.echo.value("\tOCT = ", n, "\n");
  }
}

void octave_up(ActionContext& c) {
  if (c.score.octave != 10) c.score.octave = add16(c.score.octave, 1);
  c.echo.value("\tOCT UP TO ", c.score.octave, "\n");
}

void octave_down(ActionContext& c) {
  // Stepping down can reach 1, one lower than octave_set accepts; at 1 the octave stays and is
  // still echoed.
  if (c.score.octave != 1) c.score.octave = sub16(c.score.octave, 1);
  c.echo.value("\tOCT DOWN TO ", c.score.octave, "\n");
}

}  // namespace nuvor::actions
