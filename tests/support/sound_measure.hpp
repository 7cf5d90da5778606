// Reads a sound file back through libsndfile and measures what is heard:
// its length, the level over a stretch, when a sound starts and which
// frequency is strongest.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

namespace nuvor::testing {

struct Sound {
  bool opened = false;
  int rate = 0;
  int channels = 0;
  int format = 0;           // libsndfile's format word
  std::int64_t length = 0;  // frames in the file
  std::int64_t first = 0;   // the file's frame that mono[0] holds
  std::vector<float> mono;  // the channels mixed, one sample a frame

  std::int64_t frames() const { return first + static_cast<std::int64_t>(mono.size()); }
  // The index in `mono` of the frame at `seconds` from the file's start.
  std::int64_t at(double seconds) const { return std::llround(seconds * rate) - first; }
};

// Reads the file from `from_seconds` on (a long file's end without the rest).
inline Sound read_sound(const std::filesystem::path& file, double from_seconds = 0) {
  Sound sound;
  SF_INFO info{};
  SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
  if (in == nullptr) return sound;
  sound.opened = true;
  sound.rate = info.samplerate;
  sound.channels = info.channels;
  sound.format = info.format;
  sound.length = info.frames;
  if (from_seconds > 0) {
    sound.first = std::min<std::int64_t>(std::llround(from_seconds * info.samplerate), info.frames);
    sf_seek(in, sound.first, SEEK_SET);
  }
  std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(in, block.data(), 4096);
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      float sum = 0;
      for (int c = 0; c < info.channels; ++c) sum += block[f * info.channels + c];
      sound.mono.push_back(sum / static_cast<float>(info.channels));
    }
  }
  sf_close(in);
  return sound;
}

// Root mean square of the frames from `from` to `to` (seconds).
inline double level(const Sound& sound, double from, double to) {
  const auto size = static_cast<std::int64_t>(sound.mono.size());
  const std::int64_t first = std::clamp<std::int64_t>(sound.at(from), 0, size);
  const std::int64_t last = std::clamp<std::int64_t>(sound.at(to), first, size);
  double sum = 0;
  for (std::int64_t i = first; i < last; ++i) sum += double(sound.mono[i]) * sound.mono[i];
  return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

inline double peak(const Sound& sound, double from, double to) {
  const auto size = static_cast<std::int64_t>(sound.mono.size());
  const std::int64_t first = std::clamp<std::int64_t>(sound.at(from), 0, size);
  const std::int64_t last = std::clamp<std::int64_t>(sound.at(to), first, size);
  float most = 0;
  for (std::int64_t i = first; i < last; ++i) most = std::max(most, std::fabs(sound.mono[i]));
  return most;
}

// The first time from `from` on (seconds) at which a sample reaches
// `threshold`, or -1.
inline double first_reaching(const Sound& sound, double from, float threshold) {
  const auto size = static_cast<std::int64_t>(sound.mono.size());
  for (std::int64_t i = std::max<std::int64_t>(0, sound.at(from)); i < size; ++i) {
    if (std::fabs(sound.mono[i]) >= threshold) return double(sound.first + i) / sound.rate;
  }
  return -1;
}

// Goertzel's filter: the power at one frequency in a stretch of samples.
inline double power_at(const std::vector<double>& samples, int rate, double frequency) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double s1 = 0;
  double s2 = 0;
  for (double x : samples) {
    const double s0 = x + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The strongest frequency between `low` and `high` Hz, to 1 Hz, over the
// frames from `from` to `to` (seconds), seen through a Hann window.
inline double strongest_frequency(const Sound& sound, double from, double to, double low,
                                  double high) {
  const std::int64_t first = sound.at(from);
  const std::int64_t count =
      std::min(sound.at(to), static_cast<std::int64_t>(sound.mono.size())) - first;
  std::vector<double> windowed;
  for (std::int64_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count));
    windowed.push_back(hann * sound.mono[first + i]);
  }
  double best = low;
  double best_power = -1;
  for (double f = low; f <= high; f += 1.0) {
    const double p = power_at(windowed, sound.rate, f);
    if (p > best_power) {
      best_power = p;
      best = f;
    }
  }
  return best;
}

}  // namespace nuvor::testing
