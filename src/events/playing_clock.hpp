// The time of each event in ticks and in seconds, as the MIDI file plays
// the piece.
#pragma once

#include <cstdint>

namespace nuvor {

// Seconds at the tempo in force, as the MIDI file plays them: 120 quarter
// notes a minute until the first tempo, and a tempo below 4 (which MIDI
// leaves out) keeps the one before. Steps of 0 or less take no time.
class PlayingClock {
 public:
  explicit PlayingClock(std::int16_t whole_ticks)
      : whole_ticks_(whole_ticks > 0 ? whole_ticks : 192) {}
  void advance(std::int16_t step) {
    if (step <= 0) return;
    ticks_ += step;
    seconds_ += static_cast<double>(step) * 240.0 / (static_cast<double>(whole_ticks_) * tempo_);
  }
  void set_tempo(std::int16_t tempo) {
    if (tempo >= 4) tempo_ = tempo;
  }
  std::int64_t ticks() const { return ticks_; }
  double seconds() const { return seconds_; }
  // How long `ticks` last at the tempo in force now.
  double seconds_for(std::int16_t ticks) const {
    return static_cast<double>(ticks) * 240.0 / (static_cast<double>(whole_ticks_) * tempo_);
  }

 private:
  std::int16_t whole_ticks_;
  std::int16_t tempo_ = 120;
  std::int64_t ticks_ = 0;
  double seconds_ = 0;
};

}  // namespace nuvor
