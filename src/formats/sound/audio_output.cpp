/*
 * Ties the SoundFont search, the synthesiser, the renderer and the sound file into one output. The
 * renderer draws sound from the synthesiser and writes it to the file, so the file has to be
 * opened after prepare() and before any event is sent. finish() comes last and gives the report
 * that audio_report_text() puts into words.
 */
#include "formats/sound/audio_output.hpp"

#include <cmath>
#include <cstdio>

#include "formats/sound/soundfont_search.hpp"

namespace nuvor {

std::unique_ptr<AudioOutput> AudioOutput::prepare(const AudioChoices& choices,
                                                  std::uint32_t ticks_per_quarter,
                                                  std::string& problem) {
  const SoundFontChoice soundfont = find_soundfont(choices.soundfont, choices.soundfont_from_env);
  if (soundfont.path.empty()) {
    problem = soundfont.problem;
    return nullptr;
  }
  SynthSettings settings;
  settings.soundfont = soundfont.path;
  settings.rate = choices.rate;
  settings.gain = choices.gain;
  settings.program = choices.program;
  auto synth = Synthesiser::open(settings, problem);
  if (!synth) return nullptr;
  // The constructor is private, which std::make_unique can't reach, hence the plain new.
  return std::unique_ptr<AudioOutput>(
      new AudioOutput(std::move(synth), soundfont.path, choices.rate, ticks_per_quarter));
}

// The renderer keeps references to the synthesiser and to file_, so both must stay declared before
// renderer_: members are built in that order and destroyed in reverse.
AudioOutput::AudioOutput(std::unique_ptr<Synthesiser> synth, std::string soundfont, int rate,
                         std::uint32_t ticks_per_quarter)
    : synth_(std::move(synth)),
      soundfont_(std::move(soundfont)),
      rate_(rate),
      renderer_(std::make_unique<AudioRenderer>(*synth_, file_, ticks_per_quarter, rate)) {}

std::string AudioOutput::open_path(const std::string& path, AudioEncoding encoding,
                                   const std::string& software) {
  // The 2 is the channel count and must agree with the renderer's interleaved stereo blocks, as
  // rate_ must with its rate.
  return file_.open_path(path, encoding, rate_, 2, software);
}

std::string AudioOutput::open_fd(int fd, AudioEncoding encoding, const std::string& software) {
  return file_.open_fd(fd, encoding, rate_, 2, software);
}

RenderReport AudioOutput::finish() {
  // The tail is still written here, so the file can only be closed afterwards; a failed close
  // counts as a failed write.
  RenderReport report = renderer_->finish();
  if (!file_.close()) report.written = false;
  return report;
}

std::string audio_report_text(const RenderReport& report, int rate) {
  char figures[80];
  const double seconds = static_cast<double>(report.frames) / rate;
  // The logarithm of 0 is minus infinity, so silence gets its own wording; a peak of 0.5 reads as
  // -6.0 dBFS.
  if (report.peak > 0.0f) {
    std::snprintf(figures, sizeof figures, "%.1f s of sound at %d Hz, peak %.1f dBFS", seconds,
                  rate, 20.0 * std::log10(report.peak));
  } else {
    std::snprintf(figures, sizeof figures, "%.1f s of sound at %d Hz, silent", seconds, rate);
  }
  std::string text = figures;
  if (report.limited > 0) text += ", limited in " + std::to_string(report.limited) + " frames";
  return text;
}

}  // namespace nuvor
