/*
 * Converts ticks to sample frames: the ticks since the last tempo change are scaled and divided,
 * and set_tempo folds the finished stretch into the base that frame adds to.
 */
#include "formats/sound/sample_clock.hpp"

namespace nuvor {

SampleClock::Wide SampleClock::scaled_frames_since_change(std::int64_t tick) const {
  const std::int64_t ticks = tick > change_tick_ ? tick - change_tick_ : 0;
  return static_cast<Wide>(ticks) * micros_ * rate_ + change_remainder_;
}

void SampleClock::set_tempo(std::int64_t tick, std::uint32_t micros_per_quarter) {
  if (micros_per_quarter == 0) return;
  // Taken before micros_ changes, since the ticks up to here still last as long as the old tempo
  // says.
  const Wide scaled = scaled_frames_since_change(tick);
  change_frames_ += static_cast<std::int64_t>(scaled / denominator());
  change_remainder_ = scaled % denominator();
  if (tick > change_tick_) change_tick_ = tick;
  micros_ = micros_per_quarter;
}

std::int64_t SampleClock::frame(std::int64_t tick) const {
  const Wide scaled = scaled_frames_since_change(tick);
  // Adding half the denominator rounds to the nearest: with 480 ticks a quarter, 44100 frames a
  // second and the default tempo, tick 1 falls at 45.94 and gives 46.
  return change_frames_ + static_cast<std::int64_t>((scaled + denominator() / 2) / denominator());
}

}  // namespace nuvor
