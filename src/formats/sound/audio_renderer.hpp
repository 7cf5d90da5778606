// Renders a MIDI track to a sound file as the track's bytes arrive.
//
// The renderer is a ByteSink: put where the MIDI writer's track body goes
// (beside the file, or instead of it), it decodes the events and plays each
// on the synthesiser at its frame, rendering the sound up to that frame
// first and writing it out block by block. Memory is the SoundFont plus a
// block, whatever the length of the piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/sound/midi_track_decoder.hpp"
#include "formats/sound/peak_limiter.hpp"
#include "formats/sound/sample_clock.hpp"
#include "formats/sound/sound_file.hpp"
#include "formats/sound/synthesiser.hpp"
#include "io/byte_io.hpp"

namespace nuvor {

// FluidSynth's gain for a General MIDI SoundFont: a single note of a
// mezzo-forte peaks some 15 dB below full scale, a few loud voices together
// come near it, and what would go over is limited (see PeakLimiter).
constexpr double kDefaultGain = 1.0;
constexpr int kDefaultRate = 44100;
// The sound goes on after the track's end while the synthesiser still
// sounds (a release, the reverberation), this long at most.
constexpr int kMaxTailSeconds = 3;

struct RenderReport {
  std::int64_t frames = 0;
  float peak = 0.0f;         // the largest sample, 0 to 1
  std::int64_t limited = 0;  // samples that were beyond full scale
  bool written = false;      // every block reached the file
};

class AudioRenderer final : public ByteSink, private TrackListener {
 public:
  AudioRenderer(Synthesiser& synth, SoundFileWriter& file, std::uint32_t ticks_per_quarter,
                int rate);
  AudioRenderer(const AudioRenderer&) = delete;
  AudioRenderer& operator=(const AudioRenderer&) = delete;

  bool write(const char* data, std::size_t size) override { return decoder_.write(data, size); }
  // For events that come decoded already (the tracks of a MIDI file merged
  // in time order): each plays when it arrives.
  TrackListener& events() { return *this; }
  // False once a block could not be written.
  bool writing() const { return report_.written; }

  // Renders up to the end of the track (or of what arrived) and the tail.
  // The caller closes the file.
  RenderReport finish();

 private:
  static constexpr std::size_t kChunkFrames = 1024;
  static constexpr int kChannels = 2;
  // Half a step of a 16-bit sample: below it the file holds silence.
  static constexpr float kSilence = 1.0f / 65536;

  void note(std::int64_t tick, int channel, int key, int velocity) override;
  void program(std::int64_t tick, int channel, int program) override;
  void control(std::int64_t tick, int channel, int number, int value) override;
  void tempo(std::int64_t tick, std::uint32_t micros_per_quarter) override;
  void end(std::int64_t tick) override;

  void render_until(std::int64_t frame);
  // Renders, limits and writes `frames` (at most a chunk); true when the
  // block held nothing but silence.
  bool render_block(std::size_t frames);
  // Writes `frames` of silence without running the synthesiser.
  void write_silence(std::size_t frames);
  void render_tail();

  Synthesiser& synth_;
  SoundFileWriter& file_;
  MidiTrackDecoder decoder_;
  SampleClock clock_;
  PeakLimiter limiter_;
  int rate_;
  std::int64_t end_frame_ = -1;  // the track's end, once decoded
  bool last_block_silent_ = true;
  bool finished_ = false;
  RenderReport report_;
  std::array<float, kChunkFrames * kChannels> block_{};
};

}  // namespace nuvor
