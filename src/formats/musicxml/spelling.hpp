// Pitch as the listing spells it, and the accidentals a reader expects.
//
// The listing names a pitch class from its sharp or its flat table (C# or
// Db); the written note is that letter with its alteration, in the octave
// the listing gives (note / 12 - 1, C4 being note 60). Whether a written
// note shows an accidental follows the usual rule of engraving: the key
// signature alters its letters in every octave; an accidental holds for the
// rest of the bar at that letter and octave; a note tied over from before
// needs none.
#pragma once

#include <array>
#include <cstdint>

namespace nuvor::musicxml {

struct SpelledPitch {
  char step = 'C';  // letter name
  int letter = 0;   // 0 for C ... 6 for B
  int alter = 0;    // -1, 0 or +1
  int octave = 4;
};

SpelledPitch spell(int note, bool sharp_names);

// The lowest and highest octave a MusicXML pitch can have.
inline constexpr int kLowestOctave = 0;
inline constexpr int kHighestOctave = 9;

// The alteration that the key signature of `fifths` (sharps positive,
// flats negative, -7 to 7) gives the letter.
int key_alter(int fifths, int letter);

// The alterations in force within one bar, by letter and octave.
class BarAccidentals {
 public:
  // A new bar (or a new key) in the key of `fifths`.
  void reset(int fifths);
  // The accidental the note needs (-1, 0 or +1, i.e. flat, natural or
  // sharp), or kNoAccidental; remembers it for the rest of the bar.
  static constexpr int kNoAccidental = 2;
  int accidental_for(const SpelledPitch& pitch);

 private:
  static constexpr std::int8_t kFromKey = 9;
  int fifths_ = 0;
  std::array<std::int8_t, 7 * (kHighestOctave + 1)> in_force_{};
};

}  // namespace nuvor::musicxml
