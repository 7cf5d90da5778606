/*
 * Joins the events of several sections into one stream for out_. Each section's events must come
 * between begin_section and end_section. While a later section opens, its settings are gathered in
 * opening_; the first note, pause, bar line or tuplet, or the section's end, makes settle send
 * those that differ from current_. From then on settings pass straight through and keep current_
 * up to date.
 */
#include "piece/form_join_sink.hpp"

#include "core/arith16.hpp"

namespace nuvor {

void FormJoinSink::begin_section() {
  if (bar_open_) {
    // The section before ended inside a bar: the join closes it, as a bar
    // line written there would. A bar the last section leaves open stays
    // open, as at the end of a source.
    ++bars_;
    // The number sent is that of the bar about to start: closing the fourth bar sends 5.
    out_.bar(wrap16(bars_ + 1), wrap16(bar_ticks_));
    bar_ticks_ = 0;
    bar_open_ = false;
  }
  // The first section has nothing before it to compare with, so its settings go out as they come.
  opening_section_ = !first_section_;
  if (opening_section_) {
    opening_ = Settings{};
    arrived_ = {};
    arrivals_ = 0;
  }
}

void FormJoinSink::end_section() {
  if (opening_section_) settle();
  first_section_ = false;
}

void FormJoinSink::settle() {
  opening_section_ = false;
  // Turn 0 sends the kinds that never arrived, which puts defaults back. If tempo, volume and
  // tempo again arrive, volume holds 2 and tempo 3: volume goes first, then the last tempo, and
  // turn 1 matches nothing.
  for (int turn = 0; turn <= arrivals_; ++turn) {
    for (int kind = 0; kind < kKinds; ++kind) {
      if (arrived_[kind] == turn) hand_on(static_cast<Kind>(kind), opening_);
    }
  }
  // Must follow the loop, because hand_on compares against the old values.
  current_ = opening_;
}

void FormJoinSink::hand_on(Kind kind, const Settings& next) {
  switch (kind) {
    case kTempo:
      if (next.tempo != current_.tempo) out_.tempo(next.tempo);
      break;
    case kKey:
      // With a count of 0 the sharps flag makes no difference, so a change in the flag alone sends
      // nothing.
      if (next.key_count != current_.key_count ||
          (next.key_count != 0 && next.key_sharps != current_.key_sharps)) {
        out_.key_signature(next.key_count, next.key_sharps);
      }
      break;
    case kTime:
      if (next.time_numerator != current_.time_numerator ||
          next.time_denominator != current_.time_denominator) {
        out_.time_signature(next.time_numerator, next.time_denominator);
      }
      break;
    case kVolume:
      if (next.volume != current_.volume) out_.volume(next.volume);
      break;
    case kKinds:
      break;
  }
}

void FormJoinSink::advance(std::int16_t step) {
  if (opening_section_) settle();
  bar_ticks_ += step;
  bar_open_ = true;
}

void FormJoinSink::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                        std::int16_t velocity, bool sharp_names) {
  advance(step);
  out_.note(note, step, gate, velocity, sharp_names);
}

void FormJoinSink::pause(std::int16_t step, std::int16_t gate) {
  advance(step);
  out_.pause(step, gate);
}

// The incoming number is ignored, as bars are counted through all sections; the ticks are passed
// on as given.
void FormJoinSink::bar(std::int16_t, std::int16_t ticks) {
  if (opening_section_) settle();
  ++bars_;
  bar_ticks_ = 0;
  bar_open_ = false;
  out_.bar(wrap16(bars_ + 1), ticks);
}

void FormJoinSink::key_signature(std::int16_t count, bool sharps) {
  if (opening_section_) {
    arrived_[kKey] = ++arrivals_;
    opening_.key_count = count;
    opening_.key_sharps = sharps;
    return;
  }
  current_.key_count = count;
  current_.key_sharps = sharps;
  out_.key_signature(count, sharps);
}

void FormJoinSink::time_signature(std::int16_t numerator, std::int16_t denominator) {
  if (opening_section_) {
    arrived_[kTime] = ++arrivals_;
    opening_.time_numerator = numerator;
    opening_.time_denominator = denominator;
    return;
  }
  current_.time_numerator = numerator;
  current_.time_denominator = denominator;
  out_.time_signature(numerator, denominator);
}

void FormJoinSink::volume(std::int16_t velocity) {
  if (opening_section_) {
    arrived_[kVolume] = ++arrivals_;
    opening_.volume = velocity;
    return;
  }
  current_.volume = velocity;
  out_.volume(velocity);
}

void FormJoinSink::tempo(std::int16_t tempo) {
  if (opening_section_) {
    arrived_[kTempo] = ++arrivals_;
    opening_.tempo = tempo;
    return;
  }
  current_.tempo = tempo;
  out_.tempo(tempo);
}

void FormJoinSink::tuplet_begin(std::int16_t count, std::int16_t span) {
  if (opening_section_) settle();
  out_.tuplet_begin(count, span);
}

void FormJoinSink::tuplet_end() {
  out_.tuplet_end();
}

// A text sounds nothing: the settings that follow it before the first note
// still open the section, as they do where the form is written out.
void FormJoinSink::quoted_text(std::string_view bytes) {
  out_.quoted_text(bytes);
}

void FormJoinSink::quoted_text_end() {
  out_.quoted_text_end();
}

}  // namespace nuvor
