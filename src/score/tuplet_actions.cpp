// Tuplets: the tones between braces share one span evenly, the remainder
// going to the last tone.
#include "score/actions.hpp"
#include "score/emit.hpp"

namespace nuvor::actions {

namespace {

struct TupletForm {
  int digit_below_top;  // where D lies on the value stack
  i16 span_numerator;   // W = (whole × numerator) / denominator
  i16 span_denominator;
  bool tied;  // the last tone gets the tie gate
};

void write_tuplet(ActionContext& c, const TupletForm& form) {
  ScoreState& s = c.score;
  const int n = s.ntones;

  c.echo.text("TONES {");
  c.echo.list(s.tone_buf.data(), n);
  c.echo.text("} RENPU ");
  c.echo.text("LENGS (");
  c.echo.list(s.len_buf.data(), s.nlens);
  c.echo.text(form.tied ? ") ^\n" : ")\n");
  // An empty group writes nothing and keeps the value of its brace.
  if (n == 0) return;

  const i16 d = c.below_top(form.digit_below_top);
  const i16 count = static_cast<i16>(n);
  const i16 w = div16(mul16(s.whole_ticks, form.span_numerator), form.span_denominator);
  bool zero_divisor = false;
  const i16 span = checked_div16(w, d, zero_divisor);
  const i16 step = div16(span, count);
  const i16 remainder = rem16(span, count);
  // The gate comes from the span numerator, not from the steps, so the
  // gates stay equal when the steps are not.
  const i16 d_times_n = mul16(d, count);
  const i16 gate = checked_div16(mul16(w, s.gate), mul16(d_times_n, 8), zero_divisor);
  // The tied last tone sounds one tick past its step, overlapping the next event.
  const i16 tie_gate =
      add16(sub16(span, mul16(checked_div16(w, d_times_n, zero_divisor), sub16(count, 1))), 1);

  c.echo.text("\tTONE {");
  c.echo.list(s.tone_buf.data(), n);
  c.echo.value("} in ", span, "\n");
  if (zero_divisor) c.console.warn("Illegal Length");

  c.events.tuplet_begin(count, span);
  for (int i = 0; i < n; ++i) {
    const i16 tone = s.tone_buf[i];
    const bool last = i == n - 1;
    emit_event(c, tone >= 0 ? tone : i16{0}, last ? add16(step, remainder) : step,
               last && form.tied ? tie_gate : gate);
  }
  c.events.tuplet_end();
  s.clear_lengths();
  s.clear_tones();
  c.yyval = span;
  s.bar_ticks = add16(s.bar_ticks, span);
}

}  // namespace

void tuplet(ActionContext& c) {
  write_tuplet(c, {0, 1, 1, false});
}
void tuplet_tied(ActionContext& c) {
  write_tuplet(c, {1, 1, 1, true});
}
void tuplet_dotted(ActionContext& c) {
  write_tuplet(c, {1, 3, 2, false});
}
void tuplet_dotted_tied(ActionContext& c) {
  write_tuplet(c, {2, 3, 2, true});
}
void tuplet_double_dotted(ActionContext& c) {
  write_tuplet(c, {2, 7, 4, false});
}
void tuplet_double_dotted_tied(ActionContext& c) {
  write_tuplet(c, {3, 7, 4, true});
}

}  // namespace nuvor::actions
