// Keeps the sound below full scale without clipping it: when a frame would
// go over, the gain drops at once just enough to hold it at the ceiling,
// then recovers smoothly. Both channels share one gain, so the stereo
// picture stays where it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nuvor {

class PeakLimiter {
 public:
  explicit PeakLimiter(int rate);

  // Limits `frames` interleaved stereo frames in place; returns the block's
  // largest sample after limiting.
  float process(float* stereo, std::size_t frames);

  // Lets `frames` frames of silence pass: the gain recovers as it would.
  void pass_silence(std::size_t frames);

  // Frames whose gain had to be lowered.
  std::int64_t limited_frames() const { return limited_; }

 private:
  // A hair under full scale, so that a 16-bit sample never rounds past it.
  static constexpr float kCeiling = 0.989f;  // -0.1 dBFS
  static constexpr double kReleaseSeconds = 0.05;

  float gain_ = 1.0f;
  float release_;  // the share of the way back to 1 the gain recovers per frame
  std::int64_t limited_ = 0;
};

}  // namespace nuvor
