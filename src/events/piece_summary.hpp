// What nvs2mid says about a piece it wrote: how many bars it has and how long
// it plays ("32 bars, 0:48"). Bars are counted by their bar lines, plus the
// last one when music follows the last bar line. The playing time is the sum
// of the steps at the tempo in force, as the MIDI file plays it: 120 quarter
// notes a minute until the first tempo, and a tempo the MIDI file leaves out
// (below 4) keeps the one before.
#pragma once

#include <cstdint>
#include <string>

#include "core/event_sink.hpp"

namespace nuvor {

class PieceSummary final : public EventListener {
 public:
  explicit PieceSummary(std::int16_t whole_ticks) : whole_ticks_(whole_ticks) {}

  void note(std::int16_t, std::int16_t step, std::int16_t, std::int16_t, bool) override {
    advance(step);
  }
  void pause(std::int16_t step, std::int16_t) override { advance(step); }
  void bar(std::int16_t, std::int16_t) override {
    ++bar_lines_;
    music_after_bar_line_ = false;
  }
  void tempo(std::int16_t tempo) override {
    if (tempo < kSlowestMidiTempo) return;
    close_stretch();
    tempo_ = tempo;
  }

  std::int64_t bars() const { return bar_lines_ + (music_after_bar_line_ ? 1 : 0); }
  double seconds() const { return seconds_ + stretch_seconds(); }

 private:
  static constexpr std::int16_t kSlowestMidiTempo = 4;

  void advance(std::int16_t step) {
    if (step <= 0) return;
    ticks_at_tempo_ += step;
    music_after_bar_line_ = true;
  }
  // The ticks played at one tempo are added up as they come and turned into
  // seconds when the tempo changes: a division per note would cost nvs2mid
  // a twentieth of its time.
  double stretch_seconds() const {
    // A whole note is four quarter notes: 240 / tempo seconds.
    return static_cast<double>(ticks_at_tempo_) * 240.0 /
           (static_cast<double>(whole_ticks_) * tempo_);
  }
  void close_stretch() {
    seconds_ += stretch_seconds();
    ticks_at_tempo_ = 0;
  }

  std::int16_t whole_ticks_;
  std::int16_t tempo_ = 120;
  std::int64_t bar_lines_ = 0;
  bool music_after_bar_line_ = false;
  std::int64_t ticks_at_tempo_ = 0;
  double seconds_ = 0;  // up to the last change of tempo
};

// "0:48", "12:03", "1:02:07": a playing time rounded to the second.
std::string playing_time_text(double seconds);
// "812 B", "1.9 kB", "23.4 MB": a file size in decimal units.
std::string file_size_text(std::uint64_t bytes);

}  // namespace nuvor
