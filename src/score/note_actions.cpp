// Notes, chords and sequences turned into events: each pending length is
// played against the pending tones, and a rhythm list's bar marks become
// bar lines at their place in the rhythm.
#include "score/actions.hpp"
#include "score/emit.hpp"
#include "score/pending.hpp"
#include "score/plain_note_actions.hpp"

namespace nuvor::actions {

namespace {

// The events of length entry i against all pending tones.
void expand_lengths(ActionContext& c, int i) {
  ScoreState& s = c.score;
  const i16 length = s.len_buf[i];
  const i16 gate_eighths = s.gate_buf[i];

  if (s.ntones == 1) {
    mark_pending_event(c, 0, i);
    emit_single(c, s.tone_buf[0], length, gate_eighths);
    return;
  }
  // Trailing rests of a chord are dropped, the first tone never; the lower
  // count holds for the rest of the note.
  if (s.ntones > 0) {
    int last = s.ntones - 1;
    while (last > 0 && s.tone_buf[last] == REST_TONE) --last;
    s.ntones = last + 1;
  }
  // One pause line stands for the whole chord.
  if (length < 0) {
    mark_pending_event(c, 0, i);
    emit_event(c, 0, rest_ticks(length), 0);
    return;
  }
  // Every tone of the chord was a rest.
  if (s.ntones == 1 && s.tone_buf[0] == REST_TONE) {
    mark_pending_event(c, 0, i);
    emit_event(c, 0, length, 0);
    return;
  }
  // Only the last tone carries the step; the others start with it.
  const i16 gate_ticks = eighths_of(length, gate_eighths);
  for (int j = 0; j < s.ntones; ++j) {
    if (s.ntones > 1 && s.tone_buf[j] == REST_TONE) continue;
    mark_pending_event(c, j, i);
    emit_event(c, s.tone_buf[j], j == s.ntones - 1 ? length : i16{0}, gate_ticks);
  }
}

void echo_pending(ActionContext& c, std::string_view between) {
  if (!c.echo.enabled()) return;
  const ScoreState& s = c.score;
  c.echo.text("TONES (");
  c.echo.list(s.tone_buf.data(), s.ntones);
  c.echo.text(between);
  c.echo.text("LENGS (");
  c.echo.list(s.len_buf.data(), s.nlens);
  c.echo.text(")\n");
}

}  // namespace

void note_element_in_full(ActionContext& c) {
  ScoreState& s = c.score;
  echo_pending(c, ") ");

  // A plain note or chord: one length and no bar mark.
  if (s.nlens == 1 && s.len_buf[0] != BAR_MARK) {
    expand_lengths(c, 0);
    s.clear_lengths();
    s.clear_tones();
    return;
  }
  // The ticks after each bar mark are the sum of the entries that follow
  // it. Sums wrap in 16 bits, so the suffix sums come from one total.
  i16 remaining = 0;
  for (int i = 0; i < s.nlens; ++i) {
    const i16 entry = s.len_buf[i];
    if (entry == BAR_MARK) continue;
    remaining = add16(remaining, entry < 0 ? rest_ticks(entry) : entry);
  }
  for (int i = 0; i < s.nlens; ++i) {
    const i16 entry = s.len_buf[i];
    if (entry == BAR_MARK) {
      s.tail_ticks = remaining;
      s.head_ticks = sub16(s.bar_ticks, s.tail_ticks);
      mark_event(c, s.len_place[i], s.len_place[i]);
      emit_bar(c, s.head_ticks);
      s.bar_ticks = s.tail_ticks;
    } else {
      remaining = sub16(remaining, entry < 0 ? rest_ticks(entry) : entry);
      expand_lengths(c, i);
    }
  }
  s.clear_lengths();
  s.clear_tones();
}

void sequence(ActionContext& c) {
  ScoreState& s = c.score;
  const i16 length = c.below_top(0);
  echo_pending(c, ") * ");

  const int n = s.ntones;
  const int m = s.nlens;
  int sounding = 0;
  for (int k = 0; k < m; ++k) {
    if (s.len_buf[k] >= 0) ++sounding;  // bar marks and rests are negative
  }
  if (n == 0 || sounding == 0) {
    // Nothing to pair the tones with (or no tones to pair): one pass
    // through the lengths, a pause line for each rest entry.
    for (int k = 0; k < m; ++k) {
      const i16 entry = s.len_buf[k];
      if (entry != BAR_MARK && entry < 0) {
        mark_event(c, s.len_place[k], s.len_place[k]);
        emit_event(c, 0, rest_ticks(entry), 0);
      }
    }
  } else {
    // Tones and lengths are paired in turn, pass after pass through the
    // lengths, until the tones have been used a whole number of times.
    int j = 0;
    int k = 0;
    while (j < n || k < m) {
      if (k >= m) k = 0;
      const i16 entry = s.len_buf[k];
      if (entry == BAR_MARK) {
        ++k;
        continue;
      }
      if (entry < 0) {
        mark_event(c, s.len_place[k], s.len_place[k]);
        emit_event(c, 0, rest_ticks(entry), 0);
        ++k;
        continue;
      }
      if (j >= n) j = 0;
      const i16 tone = s.tone_buf[j];
      mark_pending_event(c, j, k);
      if (tone > 0) {
        // A sequence note sounds one tick longer than the same length in a chord.
        emit_event(c, tone, entry, add16(eighths_of(entry, s.gate_buf[k]), 1));
      } else {
        emit_event(c, 0, entry, 0);
      }
      ++j;
      ++k;
    }
  }
  s.clear_lengths();
  s.clear_tones();
  c.yyval = length;
  s.bar_ticks = add16(s.bar_ticks, length);
}

}  // namespace nuvor::actions
