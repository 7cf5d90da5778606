/*
 * Turns timed events into sound: each note, program or controller change first renders everything
 * before its frame, then changes the synthesiser. Blocks pass from the synthesiser through the
 * limiter to the file, and report_ keeps the position, the peak and whether writing still works.
 * Tempo and end events only touch the clock and the stored end, and finish() renders what remains.
 */
#include "formats/sound/audio_renderer.hpp"

#include <algorithm>

namespace nuvor {

AudioRenderer::AudioRenderer(Synthesiser& synth, SoundFileWriter& file,
                             std::uint32_t ticks_per_quarter, int rate)
    : synth_(synth),
      file_(file),
      decoder_(*this),
      clock_(ticks_per_quarter, static_cast<std::uint32_t>(rate)),
      limiter_(rate),
      rate_(rate) {
  // Both rendering loops run only while this is true, so it has to start true, unlike the struct's
  // default.
  report_.written = true;
}

void AudioRenderer::note(std::int64_t tick, int channel, int key, int velocity) {
  // The sound up to this frame must be made before the synthesiser changes, or the note would be
  // heard too early. An event at a frame already reached renders nothing and plays at once.
  render_until(clock_.frame(tick));
  if (velocity > 0) {
    synth_.note_on(channel, key, velocity);
  } else {
    synth_.note_off(channel, key);
  }
}

void AudioRenderer::program(std::int64_t tick, int channel, int program) {
  render_until(clock_.frame(tick));
  synth_.program(channel, program);
}

void AudioRenderer::control(std::int64_t tick, int channel, int number, int value) {
  render_until(clock_.frame(tick));
  synth_.control(channel, number, value);
}

void AudioRenderer::tempo(std::int64_t tick, std::uint32_t micros_per_quarter) {
  clock_.set_tempo(tick, micros_per_quarter);
}

void AudioRenderer::end(std::int64_t tick) {
  end_frame_ = clock_.frame(tick);
}

RenderReport AudioRenderer::finish() {
  if (finished_) return report_;
  finished_ = true;
  // Still -1 when no end event came; the tail then follows straight after the last event.
  if (end_frame_ >= 0) render_until(end_frame_);
  render_tail();
  return report_;
}

void AudioRenderer::render_until(std::int64_t frame) {
  while (report_.frames < frame && report_.written) {
    // block_ holds kChunkFrames stereo frames, so a gap of 2500 frames is rendered as 1024, 1024
    // and 452.
    const auto frames =
        static_cast<std::size_t>(std::min<std::int64_t>(frame - report_.frames, kChunkFrames));
    // Once no voice sounds and the effects have died away, the synthesiser
    // would only compute silence until the next event: a long rest costs
    // nothing.
    if (!synth_.sounding() && last_block_silent_) {
      write_silence(frames);
    } else {
      last_block_silent_ = render_block(frames);
    }
  }
}

void AudioRenderer::write_silence(std::size_t frames) {
  // block_ still holds the last rendered sound, so it must be cleared before it is written.
  std::fill_n(block_.data(), frames * kChannels, 0.0f);
  limiter_.pass_silence(frames);
  if (!file_.write(block_.data(), frames)) {
    report_.written = false;
    decoder_.stop();
  }
  report_.frames += static_cast<std::int64_t>(frames);
}

// Until the synthesiser has no voice left and its effects have died away.
void AudioRenderer::render_tail() {
  // At 44100 Hz the tail ends after 132300 frames at the latest.
  const std::int64_t last = report_.frames + static_cast<std::int64_t>(kMaxTailSeconds) * rate_;
  while (report_.written && report_.frames < last && (synth_.sounding() || !last_block_silent_)) {
    const auto frames = static_cast<std::size_t>(
        std::min<std::int64_t>(last - report_.frames, Synthesiser::kBlockFrames));
    last_block_silent_ = render_block(frames);
  }
}

bool AudioRenderer::render_block(std::size_t frames) {
  float* samples = block_.data();
  synth_.render(samples, frames);
  const float block_peak = limiter_.process(samples, frames);
  report_.peak = std::max(report_.peak, block_peak);
  report_.limited = limiter_.limited_frames();
  if (!file_.write(samples, frames)) {
    // Ends the rendering loops, while stop() makes the decoder refuse further bytes, so the sender
    // learns of the failure from write().
    report_.written = false;
    decoder_.stop();
  }
  report_.frames += static_cast<std::int64_t>(frames);
  return block_peak < kSilence;
}

}  // namespace nuvor
