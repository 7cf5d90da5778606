// What the score needs to know of each turn of a part's form to write a
// repeat once: measured in the score's first pass, from the form's events
// as the join hands them on (form_join_sink.hpp), turn by turn.
//
// - Whether the turn is whole bars: it starts at a bar line and every bar
//   it holds lasts a whole number of bars of its time signature, so that a
//   repeat bar line can stand at its start and end, and how many bars of
//   the score it fills.
// - The marks a reader needs at its start and has at its end: tempo, key,
//   time signature and the dynamics mark (score_repeats.hpp decides from
//   them whether every pass of a repeat reads right).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/event_sink.hpp"

namespace nuvor {

// The marks in force: the dynamics mark as its step in dynamics_mark()'s
// table (0 pp to 5 ff), kNoDynamics before any note sounds.
struct ScoreMarks {
  static constexpr int kNoDynamics = -1;
  std::int16_t tempo = 120;
  int fifths = 0;
  std::int16_t beats = 4;
  std::int16_t beat_type = 4;
  int dynamics = kNoDynamics;
  bool operator==(const ScoreMarks&) const = default;
};

struct TurnShape {
  bool whole_bars = true;
  std::int64_t bars = 0;  // bars of the score it fills
  bool sounds = false;    // a note of it sounds
  ScoreMarks opening;     // at its first note or rest; its first sounding note's dynamics
  ScoreMarks closing;     // at its end; its last sounding note's dynamics
};

class ScoreTurns final : public EventSink {
 public:
  // Events go on to `out`; `transpose` as the part plays.
  ScoreTurns(EventSink& out, std::int16_t whole_ticks, int transpose)
      : out_(out), whole_ticks_(whole_ticks), transpose_(transpose) {}

  // The events of the next turn follow; the last turn's are over.
  void begin_turn();
  // The form has ended: its last bar, which no bar line closes, counts as
  // the score writes it.
  void finish();
  const std::vector<TurnShape>& turns() const { return turns_; }

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t count, bool sharps) override;
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t velocity) override { out_.volume(velocity); }
  void tempo(std::int16_t tempo) override;
  void tuplet_begin(std::int16_t count, std::int16_t span) override {
    out_.tuplet_begin(count, span);
  }
  void tuplet_end() override { out_.tuplet_end(); }
  void quoted_text(std::string_view bytes) override { out_.quoted_text(bytes); }
  void quoted_text_end() override { out_.quoted_text_end(); }

 private:
  void advance(std::int16_t step);
  void end_turn();
  void count_bar(TurnShape& turn);
  TurnShape* current() { return turns_.empty() ? nullptr : &turns_.back(); }

  EventSink& out_;
  std::int16_t whole_ticks_;
  int transpose_;
  std::vector<TurnShape> turns_;
  ScoreMarks marks_;
  bool opened_ = false;         // the turn's first note or rest came
  std::int64_t bar_ticks_ = 0;  // since the last bar line
  int chord_loudest_ = 0;       // the loudest sounding tone of the chord being gathered
};

}  // namespace nuvor
