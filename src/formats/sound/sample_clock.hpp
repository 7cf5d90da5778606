// Where a MIDI tick falls in the sound, in sample frames.
//
// A tick lasts micros_per_quarter / (ticks_per_quarter * 1e6) seconds, so
// its time in frames is a fraction with the fixed denominator
// ticks_per_quarter * 1e6. The clock keeps the position of the last tempo
// change as a whole number of frames plus an exact remainder and counts
// from there: no event is rounded more than once, and a long piece does
// not drift however many events or tempo changes it holds.
#pragma once

#include <cstdint>

namespace nuvor {

class SampleClock {
 public:
  // MIDI's default tempo (120 quarter notes a minute) holds until the first
  // tempo change.
  SampleClock(std::uint32_t ticks_per_quarter, std::uint32_t frames_per_second)
      : ticks_per_quarter_(ticks_per_quarter == 0 ? 1 : ticks_per_quarter),
        rate_(frames_per_second) {}

  // The tempo from `tick` on; ticks never go backwards.
  void set_tempo(std::int64_t tick, std::uint32_t micros_per_quarter);

  // The frame nearest to the start of `tick` (not before the last tempo
  // change).
  std::int64_t frame(std::int64_t tick) const;

 private:
  using Wide = __int128;
  static constexpr std::int64_t kMicros = 1'000'000;
  static constexpr std::uint32_t kDefaultMicros = 500'000;

  // Frames times ticks_per_quarter * 1e6 from the last tempo change to `tick`.
  Wide scaled_frames_since_change(std::int64_t tick) const;
  Wide denominator() const { return static_cast<Wide>(ticks_per_quarter_) * kMicros; }

  std::uint32_t ticks_per_quarter_;
  std::uint32_t rate_;
  std::uint32_t micros_ = kDefaultMicros;
  std::int64_t change_tick_ = 0;
  std::int64_t change_frames_ = 0;  // whole frames at the last change
  Wide change_remainder_ = 0;       // and the fraction, in denominator units
};

}  // namespace nuvor
