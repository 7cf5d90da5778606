// One audio output of a compile: the synthesiser, the sound file and the
// renderer between them, with the choices a user makes on the command line.
//
// Made in two steps so that nothing reaches the disk when the sound can't
// be made: prepare() loads the SoundFont (and fails on a missing or broken
// one), then open_path() or open_fd() creates the file. The MIDI writer's
// track body goes to track(); finish() renders the rest and closes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formats/sound/audio_renderer.hpp"
#include "formats/sound/sound_file.hpp"
#include "formats/sound/synthesiser.hpp"
#include "io/byte_io.hpp"

namespace nuvor {

struct AudioChoices {
  const char* soundfont = nullptr;           // --soundfont, or nullptr
  const char* soundfont_from_env = nullptr;  // NUVOR_SOUNDFONT's value, or nullptr
  int rate = kDefaultRate;
  int program = 1;  // General MIDI 1 to 128: the acoustic grand piano
  double gain = kDefaultGain;
};

// FluidSynth's limits.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 96000;
constexpr double kHighestGain = 10.0;

class AudioOutput {
 public:
  // Finds and loads the SoundFont; nullptr with the reason in `problem`.
  static std::unique_ptr<AudioOutput> prepare(const AudioChoices& choices,
                                              std::uint32_t ticks_per_quarter,
                                              std::string& problem);

  // Creates the sound file, naming `software` as its writer; "" when done,
  // else why not.
  std::string open_path(const std::string& path, AudioEncoding encoding,
                        const std::string& software = {});
  std::string open_fd(int fd, AudioEncoding encoding, const std::string& software = {});

  // Where the MIDI track body goes.
  ByteSink& track() { return *renderer_; }
  // Where events go that come decoded already; false once writing failed.
  TrackListener& events() { return renderer_->events(); }
  bool writing() const { return renderer_->writing(); }
  // Renders to the end and the tail, then closes the file.
  RenderReport finish();

  const std::string& soundfont() const { return soundfont_; }
  int rate() const { return rate_; }

 private:
  AudioOutput(std::unique_ptr<Synthesiser> synth, std::string soundfont, int rate,
              std::uint32_t ticks_per_quarter);

  std::unique_ptr<Synthesiser> synth_;
  std::string soundfont_;
  int rate_;
  SoundFileWriter file_;
  std::unique_ptr<AudioRenderer> renderer_;
};

// What a written sound file holds, for the line that reports it: the
// sound's length with its tail, the rate and the peak level
// ("12.5 s of sound at 44100 Hz, peak -6.2 dBFS").
std::string audio_report_text(const RenderReport& report, int rate);

}  // namespace nuvor
