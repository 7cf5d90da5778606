/*
 * Turns the compile's events into flat arrays of numbers, timed by one playing clock. Notes and
 * pauses move the clock on by their step, while bars and time signatures set what later note
 * records carry. Events must therefore arrive in playing order, with clear() called before another
 * compile.
 */
#include "note_table.hpp"

#include <algorithm>

namespace nuvor::playground {

namespace {

// Zero or negative ticks count as 192, giving a quarter of 48.
std::int16_t positive_ticks(std::int16_t whole_ticks) {
  return whole_ticks > 0 ? whole_ticks : 192;
}

// A quarter note's ticks until a time signature says otherwise.
std::int32_t quarter_of(std::int16_t whole_ticks) {
  return std::max(1, positive_ticks(whole_ticks) / 4);
}

}  // namespace

NoteTable::NoteTable(std::int16_t whole_ticks, const EventPlace& places)
    : places_(places),
      whole_ticks_(whole_ticks),
      clock_(whole_ticks),
      beat_ticks_(quarter_of(whole_ticks)) {}

void NoteTable::clear(std::int16_t whole_ticks) {
  whole_ticks_ = whole_ticks;
  clock_ = PlayingClock(whole_ticks);
  bar_number_ = 1;
  bar_start_ = 0;
  beat_ticks_ = quarter_of(whole_ticks);
  last_end_ms_ = 0;
  notes_.clear();
  note_times_.clear();
  bars_.clear();
  bar_times_.clear();
}

void NoteTable::note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
                     bool sharp_names) {
  const double start = now_ms();
  // A negative gate is timed as 0, though the record keeps it as given.
  const double end = start + clock_.seconds_for(std::max<std::int16_t>(gate, 0)) * 1000.0;
  const std::int32_t record[kNoteFields] = {
      static_cast<std::int32_t>(clock_.ticks()),
      note,
      step,
      gate,
      velocity,
      sharp_names ? 1 : 0,
      bar_number_,
      static_cast<std::int32_t>(clock_.ticks() - bar_start_),
      beat_ticks_,
      static_cast<std::int32_t>(places_.element.line),
      static_cast<std::int32_t>(places_.element.column),
      static_cast<std::int32_t>(places_.length.line),
      static_cast<std::int32_t>(places_.length.column),
  };
  notes_.insert(notes_.end(), record, record + kNoteFields);
  note_times_.push_back(start);
  note_times_.push_back(end);
  last_end_ms_ = std::max(last_end_ms_, end);
  // Advances only after the record and both times have used the note's start.
  clock_.advance(step);
}

void NoteTable::pause(std::int16_t step, std::int16_t) {
  clock_.advance(step);
}

void NoteTable::bar(std::int16_t number, std::int16_t) {
  bar_number_ = number;
  bar_start_ = clock_.ticks();
  bars_.push_back(static_cast<std::int32_t>(clock_.ticks()));
  bars_.push_back(number);
  bar_times_.push_back(now_ms());
}

void NoteTable::time_signature(std::int16_t, std::int16_t denominator) {
  // Of 192 ticks, a denominator of 8 gives 24, and 256 gives 0, raised to 1.
  if (denominator > 0) beat_ticks_ = std::max(1, positive_ticks(whole_ticks_) / denominator);
}

double NoteTable::length_ms() const {
  // A gate can outlast the last step, and a closing pause can outlast every gate.
  return std::max(last_end_ms_, now_ms());
}

}  // namespace nuvor::playground
