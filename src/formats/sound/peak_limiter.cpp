/*
 * Keeps stereo sound below a ceiling with one gain for both channels, cut at once on a loud frame
 * and then eased back towards 1. The gain carries over from block to block, so blocks must come in
 * order.
 */
#include "formats/sound/peak_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace nuvor {

// The share of the distance to full gain recovered per frame; after kReleaseSeconds about 37% of
// it is left.
PeakLimiter::PeakLimiter(int rate)
    : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)))) {}

float PeakLimiter::process(float* stereo, std::size_t frames) {
  float block_peak = 0.0f;
  for (std::size_t f = 0; f < frames; ++f) {
    float& left = stereo[2 * f];
    float& right = stereo[2 * f + 1];
    gain_ += (1.0f - gain_) * release_;
    const float loudest = std::max(std::fabs(left), std::fabs(right)) * gain_;
    if (loudest > kCeiling) {
      // loudest already includes the gain, so this brings the louder channel exactly to the
      // ceiling, up to rounding, which the clamps below catch.
      gain_ *= kCeiling / loudest;
      ++limited_;
    }
    left = std::clamp(left * gain_, -kCeiling, kCeiling);
    right = std::clamp(right * gain_, -kCeiling, kCeiling);
    block_peak = std::max({block_peak, std::fabs(left), std::fabs(right)});
  }
  return block_peak;
}

void PeakLimiter::pass_silence(std::size_t frames) {
  // Does the release steps of process() in one go, so skipped silence leaves the gain where
  // rendering it would have.
  gain_ = 1.0f - (1.0f - gain_) * std::pow(1.0f - release_, static_cast<float>(frames));
}

}  // namespace nuvor
