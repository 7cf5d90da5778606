#include "piece/score_turns.hpp"

#include <algorithm>

#include "formats/musicxml/musicxml_writer.hpp"
#include "formats/musicxml/score_survey.hpp"

namespace nuvor {

namespace {

// The step of dynamics_mark()'s table a velocity takes.
int dynamics_step(int velocity) {
  constexpr std::string_view kMarks[] = {"pp", "p", "mp", "mf", "f", "ff"};
  const std::string_view mark = dynamics_mark(velocity);
  for (int i = 0; i < 6; ++i) {
    if (kMarks[i] == mark) return i;
  }
  return ScoreMarks::kNoDynamics;
}

}  // namespace

void ScoreTurns::finish() {
  if (TurnShape* turn = current(); turn != nullptr && bar_ticks_ > 0) {
    count_bar(*turn);
    bar_ticks_ = 0;
  }
  end_turn();
}

void ScoreTurns::end_turn() {
  if (TurnShape* turn = current()) {
    if (!opened_) turn->opening = marks_;
    turn->closing = marks_;
    if (!turn->sounds) turn->opening.dynamics = ScoreMarks::kNoDynamics;
  }
}

void ScoreTurns::begin_turn() {
  end_turn();
  turns_.emplace_back();
  // A turn that starts inside a bar has no bar line for a repeat sign.
  if (bar_ticks_ != 0) turns_.back().whole_bars = false;
  opened_ = false;
}

void ScoreTurns::advance(std::int16_t step) {
  TurnShape* turn = current();
  if (turn != nullptr && !opened_) {
    opened_ = true;
    turn->opening = marks_;
    turn->opening.dynamics = ScoreMarks::kNoDynamics;
  }
  if (step <= 0) return;
  bar_ticks_ += step;
  if (chord_loudest_ > 0) {
    marks_.dynamics = dynamics_step(chord_loudest_);
    if (turn != nullptr) {
      if (!turn->sounds) turn->opening.dynamics = marks_.dynamics;
      turn->sounds = true;
    }
  }
  chord_loudest_ = 0;
}

void ScoreTurns::note(std::int16_t note, std::int16_t step, std::int16_t gate,
                      std::int16_t velocity, bool sharp_names) {
  if (musicxml::sounds(note + transpose_, gate, velocity)) {
    chord_loudest_ = std::max<int>(chord_loudest_, velocity);
  }
  advance(step);
  out_.note(note, step, gate, velocity, sharp_names);
}

void ScoreTurns::pause(std::int16_t step, std::int16_t gate) {
  advance(step);
  out_.pause(step, gate);
}

void ScoreTurns::bar(std::int16_t number, std::int16_t ticks) {
  TurnShape* turn = current();
  if (turn != nullptr && bar_ticks_ > 0) count_bar(*turn);
  bar_ticks_ = 0;
  out_.bar(number, ticks);
}

// The score cuts a long bar into bars of the time signature: each must be full.
void ScoreTurns::count_bar(TurnShape& turn) {
  const std::int64_t span = std::int64_t{whole_ticks_} * marks_.beats;
  const std::int64_t length = bar_ticks_ * marks_.beat_type;
  if (span <= 0 || length % span != 0) {
    turn.whole_bars = false;
  } else {
    turn.bars += length / span;
  }
}

void ScoreTurns::key_signature(std::int16_t count, bool sharps) {
  marks_.fifths = std::clamp(sharps ? int{count} : -int{count}, -7, 7);
  out_.key_signature(count, sharps);
}

void ScoreTurns::time_signature(std::int16_t numerator, std::int16_t denominator) {
  TurnShape* turn = current();
  const bool shown = numerator >= 1 && numerator <= 999 && denominator >= 1 &&
                     denominator <= 1024 && (denominator & (denominator - 1)) == 0;
  // A signature the score leaves out, or one inside a bar, leaves bars the
  // score may cut where the music does not.
  if (turn != nullptr && (!shown || bar_ticks_ != 0)) turn->whole_bars = false;
  if (shown) {
    marks_.beats = numerator;
    marks_.beat_type = denominator;
  }
  out_.time_signature(numerator, denominator);
}

void ScoreTurns::tempo(std::int16_t tempo) {
  marks_.tempo = tempo;
  out_.tempo(tempo);
}

}  // namespace nuvor
