// FluidSynth with one General MIDI SoundFont loaded: the sound of the piece.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace nuvor {

struct SynthSettings {
  std::string soundfont;  // path of the SoundFont file
  int rate = 44100;       // frames per second
  double gain = 0.0;      // FluidSynth's master gain
  int program = 1;        // General MIDI program 1 to 128 on every channel
};

class Synthesiser {
 public:
  // Loads the SoundFont. Returns nullptr and says why in `problem` when
  // the file can't be read or is no SoundFont.
  static std::unique_ptr<Synthesiser> open(const SynthSettings& settings, std::string& problem);
  ~Synthesiser();
  Synthesiser(const Synthesiser&) = delete;
  Synthesiser& operator=(const Synthesiser&) = delete;

  // FluidSynth applies events at the start of its next block of this many
  // frames: the finest timing it has.
  static constexpr int kBlockFrames = 64;

  void note_on(int channel, int key, int velocity);
  void note_off(int channel, int key);
  void program(int channel, int program_index);  // 0 to 127
  void control(int channel, int number, int value);
  // The next `frames` frames, interleaved left and right.
  void render(float* stereo, std::size_t frames);
  bool sounding() const;  // any voice still playing

 private:
  struct Parts;
  explicit Synthesiser(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace nuvor
