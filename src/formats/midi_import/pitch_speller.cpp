#include "formats/midi_import/pitch_speller.hpp"

namespace nuvor::import {

namespace {

constexpr int kScaleOffset[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr char kLetters[] = "CDEFGAB";
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};  // F C G D A E B
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};   // B E A D G C F
// For each pitch class: the step with a sharp (or natural) and with a flat.
constexpr int kSharpStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr int kFlatStep[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

}  // namespace

std::string key_signature_text(int sharps) {
  if (sharps < 0) return ":-" + std::to_string(-sharps) + ":";
  if (sharps == 0) return ":0:";
  return ":#" + std::to_string(sharps) + ":";
}

void PitchSpeller::key(int sharps) {
  key_acc_ = {};
  const int count = sharps < 0 ? -sharps : sharps;
  for (int i = 0; i < count && i < 7; ++i) {
    key_acc_[static_cast<std::size_t>(sharps < 0 ? kFlatOrder[i] : kSharpOrder[i])] =
        sharps < 0 ? -1 : 1;
  }
  bar_acc_ = key_acc_;
  key_active_ = true;
  flats_ = sharps < 0;
}

void PitchSpeller::move_octave(int octave, std::string& out) {
  if (octave == octave_) return;
  if (octave == octave_ + 1) {
    out += '>';
  } else if (octave == octave_ - 1) {
    out += '<';
  } else if (octave >= 2) {
    out += 'O';
    out += std::to_string(octave);
    out += ' ';
  } else {
    // Octave 1 is reached only by "<" from 2.
    if (octave_ != 2) out += "O2 ";
    out += '<';
  }
  octave_ = octave;
}

bool PitchSpeller::write(int pitch, std::string& out) {
  if (pitch < 13 || pitch > 127) return false;
  if (pitch < 24) {
    // Below octave 1: by number, which touches neither octave nor key.
    out += 'K';
    out += std::to_string(pitch);
    return true;
  }
  const int pitch_class = pitch % 12;
  const int step = flats_ ? kFlatStep[pitch_class] : kSharpStep[pitch_class];
  const int alteration = pitch_class - kScaleOffset[step];
  move_octave(pitch / 12 - 1, out);
  out += kLetters[step];
  auto& in_bar = bar_acc_[static_cast<std::size_t>(step)];
  if (!key_active_) {
    if (alteration > 0) out += '#';
    if (alteration < 0) out += '-';
  } else if (alteration != in_bar) {
    if (alteration == 0) {
      out += '=';
    } else {
      out += alteration > 0 ? '#' : '-';
      in_bar = alteration;
    }
  }
  return true;
}

}  // namespace nuvor::import
