// Writes note numbers as the notation's letters so that they compile back
// to the same numbers: octave marks (O, >, <) before the letter, and the
// sign after it that the key signature and the bar's accidentals call for
// (none where the letter already means the pitch, "=" for a natural the key
// would raise or lower). Keeps the compile's own state: the octave, the key
// and the accidentals written in the bar.
#pragma once

#include <array>
#include <string>

namespace nuvor::import {

class PitchSpeller {
 public:
  // Appends the tone for `pitch` to `out`; false when the notation has no
  // way to write it (below 13).
  bool write(int pitch, std::string& out);
  // A key signature of `sharps` (-7 to 7) is written: what it does.
  void key(int sharps);
  void bar_line() { bar_acc_ = key_acc_; }
  void open_chord() { saved_octave_ = octave_; }
  void close_chord() { octave_ = saved_octave_; }

 private:
  void move_octave(int octave, std::string& out);

  int octave_ = 4;
  int saved_octave_ = 4;
  bool key_active_ = false;
  bool flats_ = false;
  std::array<int, 7> key_acc_{};
  std::array<int, 7> bar_acc_{};
};

// The key signature's text: ":#2:", ":-3:", ":0:".
std::string key_signature_text(int sharps);

}  // namespace nuvor::import
