// The actions that every plain note runs, on its way from a letter and a
// length number to its note line, with the marked letters and bar lines
// that nearly every bar has: kept here, in full view of the parser, so that
// they are compiled into its loop. What only unusual notes need (a
// chord, a rhythm list, the debug echo, a warning) stays out of line.
#pragma once

#include "score/actions.hpp"
#include "score/emit.hpp"
#include "score/pending.hpp"

namespace nuvor::actions {

enum class Mark { kNone, kSharp, kFlat, kNatural };

// The tone of a letter (its TONE value is the scale step or REST_TONE) with
// its mark.
[[gnu::always_inline]] inline i16 pitch_of_letter(ScoreState& s, i16 step, Mark mark) {
  if (step == REST_TONE) return REST_TONE;
  i16 accidental = 0;
  switch (mark) {
    case Mark::kNone:
      // Before any key signature a plain letter is natural; after one it
      // takes the accidental in force for its step in this bar.
      accidental = s.key_active ? s.bar_acc[step] : 0;
      break;
    case Mark::kSharp:
      if (s.key_active) s.bar_acc[step] = 1;
      accidental = 1;
      break;
    case Mark::kFlat:
      if (s.key_active) s.bar_acc[step] = -1;
      accidental = -1;
      break;
    case Mark::kNatural:
      // Natural for this note only: the bar's accidental stays in force.
      break;
  }
  return add16(add16(add16(mul16(s.octave, 12), 12), kScaleOffset[step]), accidental);
}

// The same, added to the pending tones (with the rule's place when
// `keep_place`); gives the tone's value.
[[gnu::always_inline]] inline i16 letter_tone(ActionContext& c, i16 step, Mark mark,
                                              bool keep_place) {
  const i16 pitch = pitch_of_letter(c.score, step, mark);
  append_tone(c, pitch, keep_place);
  return pitch;
}

// TONE
[[gnu::always_inline]] inline i16 letter(ActionContext& c, Operands v) {
  return letter_tone(c, v.below_top(0), Mark::kNone, v.places != nullptr);
}

// TONE #   TONE +   TONE -   TONE =: a letter with its mark, the letter's
// value below the mark's.
[[gnu::always_inline]] inline i16 letter_sharp(ActionContext& c, Operands v) {
  return letter_tone(c, v.below_top(1), Mark::kSharp, v.places != nullptr);
}
[[gnu::always_inline]] inline i16 letter_flat(ActionContext& c, Operands v) {
  return letter_tone(c, v.below_top(1), Mark::kFlat, v.places != nullptr);
}
[[gnu::always_inline]] inline i16 letter_natural(ActionContext& c, Operands v) {
  return letter_tone(c, v.below_top(1), Mark::kNatural, v.places != nullptr);
}

// element : |. The bar's accidentals end with it.
[[gnu::always_inline]] inline void bar_line(ActionContext& c, Operands v) {
  if (v.places != nullptr) mark_rule_event(c);
  emit_bar(c, c.score.bar_ticks);
  c.score.bar_acc = c.score.key_acc;
}

// (whole × numerator) / (d × multiplier): the product first, then one
// truncating division. A divisor that is 0 in 16 bits is reported like a
// length 0 and gives 0 ticks.
[[gnu::always_inline]] inline i16 ticks_of(ActionContext& c, i16 d, i16 numerator, i16 multiplier) {
  bool zero_divisor = false;
  const i16 ticks =
      checked_div16(mul16(c.score.whole_ticks, numerator), mul16(d, multiplier), zero_divisor);
  if (zero_divisor) c.console.warn("Illegal Length");
  return ticks;
}

// digit :
[[gnu::always_inline]] inline i16 digit_default(ActionContext& c, Operands) {
  // The default length goes through its length number, so a default that
  // does not divide a whole note is truncated twice. A default of 0 ticks
  // gives the number 0, which the tick rule then reports.
  bool zero_divisor = false;
  return checked_div16(c.score.whole_ticks, c.score.default_ticks, zero_divisor);
}

// digit : DIGIT
[[gnu::always_inline]] inline i16 digit_written(ActionContext& c, Operands v) {
  const i16 n = v.below_top(0);
  if (n == 0) {
    c.console.warn("Illegal Length");
    return 1;
  }
  return n;
}

// leng : digit
[[gnu::always_inline]] inline i16 leng_plain(ActionContext& c, Operands v) {
  const i16 d = v.below_top(0);
  return d > 0 && d <= kWholeDivisions ? c.score.whole_over[d] : ticks_of(c, d, 1, 1);
}

// The ticks of a length without a tie.
[[gnu::always_inline]] inline i16 ticks_of_leng(Operands v) {
  return low10(v.below_top(0));
}

// length : leng
[[gnu::always_inline]] inline i16 length_plain(ActionContext& c, Operands v) {
  const i16 ticks = ticks_of_leng(v);
  append_length(c, ticks, c.score.gate, v.places != nullptr);
  return ticks;
}

// note : tone length
[[gnu::always_inline]] inline i16 note_with_length(ActionContext& c, Operands v) {
  const i16 tone = v.below_top(1);
  const i16 length = v.below_top(0);
  // A rhythm list gives 0 here: its inner notes were counted as they came.
  c.score.bar_ticks = add16(c.score.bar_ticks, low10(length));
  return tone == REST_TONE ? sub16(length, kRestOffset) : length;
}

// The one line of a single tone (or rest) against one length entry: a
// pause line for a rest tone or a rest entry, else a note line.
[[gnu::always_inline]] inline void emit_single(ActionContext& c, i16 tone, i16 length,
                                               i16 gate_eighths) {
  if (tone == REST_TONE || length < 0) {
    emit_event(c, 0, length < 0 ? rest_ticks(length) : length, 0);
  } else {
    emit_event(c, tone, length, eighths_of(length, gate_eighths));
  }
}

// The events of a note, chord or rhythm list that note_element does not
// take on its short way.
void note_element_in_full(ActionContext& c);

// element : note. A single tone or rest with a single length and no bar
// mark, the echo off, is one line; everything else takes the long way.
// The element keeps the note's value.
[[gnu::always_inline]] inline void note_element(ActionContext& c, Operands v) {
  ScoreState& s = c.score;
  if (s.ntones == 1 && s.nlens == 1 && s.len_buf[0] != BAR_MARK && !c.echo.enabled()) {
    if (v.places != nullptr) mark_pending_event(c, 0, 0);
    emit_single(c, s.tone_buf[0], s.len_buf[0], s.gate_buf[0]);
    s.clear_lengths();
    s.clear_tones();
    return;
  }
  note_element_in_full(c);
}

}  // namespace nuvor::actions
