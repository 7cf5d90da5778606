#include "formats/musicxml/spelling.hpp"

namespace nuvor::musicxml {

namespace {

// Letter and alteration of each pitch class, in the listing's two tables
// (C Db D Eb E F Gb G Ab A Bb B, and C C# D D# E F F# G G# A A# B).
struct Spelling {
  int letter;
  int alter;
};
constexpr std::array<Spelling, 12> kFlatSpellings = {{{0, 0},
                                                      {1, -1},
                                                      {1, 0},
                                                      {2, -1},
                                                      {2, 0},
                                                      {3, 0},
                                                      {4, -1},
                                                      {4, 0},
                                                      {5, -1},
                                                      {5, 0},
                                                      {6, -1},
                                                      {6, 0}}};
constexpr std::array<Spelling, 12> kSharpSpellings = {{{0, 0},
                                                       {0, 1},
                                                       {1, 0},
                                                       {1, 1},
                                                       {2, 0},
                                                       {3, 0},
                                                       {3, 1},
                                                       {4, 0},
                                                       {4, 1},
                                                       {5, 0},
                                                       {5, 1},
                                                       {6, 0}}};
constexpr std::array<char, 7> kLetters = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};

// Letters in the order the signature sharpens them (F C G D A E B); flats
// go the other way round.
constexpr std::array<int, 7> kSharpOrder = {3, 0, 4, 1, 5, 2, 6};

}  // namespace

SpelledPitch spell(int note, bool sharp_names) {
  const Spelling s = (sharp_names ? kSharpSpellings : kFlatSpellings)[note % 12];
  SpelledPitch pitch;
  pitch.letter = s.letter;
  pitch.step = kLetters[static_cast<std::size_t>(s.letter)];
  pitch.alter = s.alter;
  pitch.octave = note / 12 - 1;
  return pitch;
}

int key_alter(int fifths, int letter) {
  for (int i = 0; i < 7; ++i) {
    if (i < fifths && kSharpOrder[static_cast<std::size_t>(i)] == letter) return 1;
    if (i < -fifths && kSharpOrder[static_cast<std::size_t>(6 - i)] == letter) return -1;
  }
  return 0;
}

void BarAccidentals::reset(int fifths) {
  fifths_ = fifths;
  in_force_.fill(kFromKey);
}

int BarAccidentals::accidental_for(const SpelledPitch& pitch) {
  std::int8_t& in_force = in_force_[static_cast<std::size_t>(pitch.octave * 7 + pitch.letter)];
  const int expected = in_force == kFromKey ? key_alter(fifths_, pitch.letter) : in_force;
  if (pitch.alter == expected) return kNoAccidental;
  in_force = static_cast<std::int8_t>(pitch.alter);
  return pitch.alter;
}

}  // namespace nuvor::musicxml
