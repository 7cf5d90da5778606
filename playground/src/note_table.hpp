// What the playground's page draws and explains about each note: when it
// sounds (ticks and milliseconds, as the MIDI file plays it), its number,
// length, gate and velocity, the bar and beat it starts on, and the places
// in the text of its element and its length. The page reads the records
// straight out of the module's memory, a fixed number of 32-bit fields per
// note and two times, so nothing is converted on the way.
#pragma once

#include <cstdint>
#include <vector>

#include "core/event_sink.hpp"
#include "events/playing_clock.hpp"
#include "io/source_place.hpp"

namespace nuvor::playground {

// The fields of one note record, in order.
enum NoteField : int {
  kStartTick,
  kPitch,
  kStep,
  kGate,
  kVelocity,
  kSharpNames,
  kBar,
  kBeatTick,   // ticks from the start of the bar
  kBeatTicks,  // ticks of one beat of the time signature in force
  kLine,
  kColumn,
  kLengthLine,
  kLengthColumn,
  kNoteFields
};

// Beside each note record, its start and end in milliseconds (the end is
// the start plus the gate's time); beside each bar line, its start.
enum TimeField : int { kStartMs, kEndMs, kTimeFields };

// The fields of one bar line record: where it stands and which bar it opens.
enum BarField : int { kBarTick, kBarNumber, kBarFields };

class NoteTable final : public EventSink {
 public:
  // `places`: where the compile leaves each event's place.
  NoteTable(std::int16_t whole_ticks, const EventPlace& places);

  void note(std::int16_t note, std::int16_t step, std::int16_t gate, std::int16_t velocity,
            bool sharp_names) override;
  void pause(std::int16_t step, std::int16_t gate) override;
  void bar(std::int16_t number, std::int16_t ticks) override;
  void key_signature(std::int16_t, bool) override {}
  void time_signature(std::int16_t numerator, std::int16_t denominator) override;
  void volume(std::int16_t) override {}
  void tempo(std::int16_t tempo) override { clock_.set_tempo(tempo); }
  void tuplet_begin(std::int16_t, std::int16_t) override {}
  void tuplet_end() override {}
  void quoted_text(std::string_view) override {}
  void quoted_text_end() override {}

  // Starts again for another compile, keeping the memory.
  void clear(std::int16_t whole_ticks);

  const std::vector<std::int32_t>& notes() const { return notes_; }
  const std::vector<double>& note_times() const { return note_times_; }
  const std::vector<std::int32_t>& bars() const { return bars_; }
  const std::vector<double>& bar_times() const { return bar_times_; }
  // The piece's length in milliseconds: the end of its last step or gate.
  double length_ms() const;

 private:
  double now_ms() const { return clock_.seconds() * 1000.0; }

  const EventPlace& places_;
  std::int16_t whole_ticks_;
  PlayingClock clock_;
  std::int32_t bar_number_ = 1;
  std::int64_t bar_start_ = 0;
  std::int32_t beat_ticks_;
  double last_end_ms_ = 0;
  std::vector<std::int32_t> notes_;
  std::vector<double> note_times_;
  std::vector<std::int32_t> bars_;
  std::vector<double> bar_times_;
};

}  // namespace nuvor::playground
